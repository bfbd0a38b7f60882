#include "shell/testing/in_memory_shell.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <future>
#include <type_traits>
#include <utility>

#include "shell/app_origin.h"

namespace zelo::shell::testing {

template <typename F>
auto InMemoryShell::on_main(F&& work) -> decltype(work()) {
  using R = decltype(work());
  if (is_main_thread()) return work();
  if constexpr (std::is_void_v<R>) {
    run_on_main([&] { work(); });
  } else {
    std::optional<R> out;
    run_on_main([&] { out.emplace(work()); });
    return std::move(*out);
  }
}

// ---------------------------------------------------------------- webview

InMemoryWebview::InMemoryWebview(InMemoryShell& shell, std::string label, std::string window_label,
                                 Kind kind, WebviewSettings settings)
    : shell_(shell),
      label_(std::move(label)),
      window_label_(std::move(window_label)),
      kind_(kind),
      ui_(kind == Kind::kUi),
      private_(settings.private_mode),
      url_(std::move(settings.url)),
      bounds_(settings.bounds),
      scripts_(std::move(settings.scripts)),
      hooks_(std::move(settings.hooks)) {}

std::string InMemoryWebview::url() const {
  return shell_.on_main([&] { return url_; });
}

Result<void> InMemoryWebview::set_bounds(const LogicalRect& bounds) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    if (ui_) return Error("The UI webview fills its window");
    bounds_ = bounds;
    return {};
  });
}

LogicalRect InMemoryWebview::bounds() const {
  return shell_.on_main([&] { return bounds_; });
}

Result<void> InMemoryWebview::set_visible(bool visible) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    visible_ = visible;
    return {};
  });
}

bool InMemoryWebview::is_visible() const {
  return shell_.on_main([&] { return visible_; });
}

Result<void> InMemoryWebview::set_zoom(double factor) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    zoom_ = factor;
    return {};
  });
}

double InMemoryWebview::zoom() const {
  return shell_.on_main([&] { return zoom_; });
}

Result<void> InMemoryWebview::focus() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    std::lock_guard lock(shell_.registry_mutex_);
    auto window = shell_.windows_.find(window_label_);
    if (window == shell_.windows_.end()) return Error("Browser window is unavailable");
    shell_.focused_child_[window_label_] = label_;
    return {};
  });
}

bool InMemoryWebview::has_focus() const {
  return shell_.on_main([&] {
    std::lock_guard lock(shell_.registry_mutex_);
    auto found = shell_.focused_child_.find(window_label_);
    return found != shell_.focused_child_.end() && found->second == label_;
  });
}

namespace {
Result<void> record_call(bool closed, std::vector<std::string>& calls, std::string call) {
  if (closed) return Error("Website view is closed");
  calls.push_back(std::move(call));
  return {};
}
}  // namespace

Result<void> InMemoryWebview::navigate(const std::string& url) {
  return shell_.on_main([&]() -> Result<void> {
    auto recorded = record_call(closed_, engine_calls_, "navigate " + url);
    if (recorded) url_ = url;
    return recorded;
  });
}

Result<void> InMemoryWebview::reload() {
  return shell_.on_main([&] { return record_call(closed_, engine_calls_, "reload"); });
}

Result<void> InMemoryWebview::go_back() {
  return shell_.on_main([&] { return record_call(closed_, engine_calls_, "go_back"); });
}

Result<void> InMemoryWebview::go_forward() {
  return shell_.on_main([&] { return record_call(closed_, engine_calls_, "go_forward"); });
}

Result<void> InMemoryWebview::stop_loading() {
  return shell_.on_main([&] { return record_call(closed_, engine_calls_, "stop_loading"); });
}

Result<void> InMemoryWebview::evaluate_script(const std::string& source, ScriptWorld world) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    evaluated_.push_back({source, world, false});
    return {};
  });
}

void InMemoryWebview::evaluate_script_with_result(const std::string& source, ScriptWorld world,
                                                  ScriptResultCallback on_result) {
  shell_.on_main([&] {
    if (closed_) {
      shell_.post_to_main([done = std::move(on_result)] { done(Error("The webview was closed")); });
      return;
    }
    evaluated_.push_back({source, world, true});
    if (responder_) {
      auto result = responder_(source, world);
      shell_.post_to_main([done = std::move(on_result), result = std::move(result)]() mutable {
        done(std::move(result));
      });
    } else {
      pending_results_.push_back(std::move(on_result));
    }
  });
}

Result<void> InMemoryWebview::set_key_handler(KeyHandler handler) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    key_handler_ = std::move(handler);
    return {};
  });
}

bool InMemoryWebview::deliver_key(const KeyPress& key) {
  assert(shell_.is_main_thread());
  if (closed_ || !key_handler_) return true;
  KeyHandler handler = key_handler_;
  return !handler(key);
}

bool InMemoryWebview::is_devtools_open() const {
  return shell_.on_main([&] { return devtools_open_; });
}

Result<void> InMemoryWebview::open_devtools() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    devtools_open_ = true;
    return {};
  });
}

Result<void> InMemoryWebview::close_devtools() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    devtools_open_ = false;
    return {};
  });
}

void InMemoryWebview::clear_browsing_data(std::function<void(Result<void>)> on_done) {
  shell_.on_main([&] {
    ++clear_count_;
    Result<void> outcome = closed_ ? Result<void>(Error("Website view is closed")) : clear_result_;
    shell_.post_to_main([done = std::move(on_done), outcome = std::move(outcome)]() mutable {
      done(std::move(outcome));
    });
  });
}

Result<void> InMemoryWebview::close() {
  return shell_.on_main([&]() -> Result<void> {
    if (ui_) return Error("A UI webview closes with its window");
    if (closed_) return {};
    if (auto refused = shell_.take_refusal(shell_.refused_closes_, label_)) return Error(*refused);
    closed_ = true;
    fail_pending_scripts();
    shell_.unregister_webview(label_);
    if (auto window = shell_.window_record(window_label_)) {
      std::erase_if(window->children_, [&](const auto& child) { return child.get() == this; });
      std::erase_if(window->popup_webviews_, [&](const auto& popup) { return popup.get() == this; });
    }
    return {};
  });
}

std::vector<EvaluatedScript> InMemoryWebview::evaluated_scripts() const {
  return shell_.on_main([&] { return evaluated_; });
}

std::vector<std::string> InMemoryWebview::engine_calls() const {
  return shell_.on_main([&] { return engine_calls_; });
}

int InMemoryWebview::clear_browsing_data_count() const {
  return shell_.on_main([&] { return clear_count_; });
}

std::size_t InMemoryWebview::pending_script_results() const {
  return shell_.on_main([&] { return pending_results_.size(); });
}

void InMemoryWebview::set_script_responder(
    std::function<Result<std::string>(const std::string&, ScriptWorld)> responder) {
  shell_.on_main([&] { responder_ = std::move(responder); });
}

void InMemoryWebview::answer_next_script(Result<std::string> result) {
  assert(shell_.is_main_thread());
  assert(!pending_results_.empty());
  auto done = std::move(pending_results_.front());
  pending_results_.pop_front();
  done(std::move(result));
}

void InMemoryWebview::set_clear_browsing_data_result(Result<void> result) {
  shell_.on_main([&] { clear_result_ = std::move(result); });
}

void InMemoryWebview::set_document_url(std::string url) {
  shell_.on_main([&] { url_ = std::move(url); });
}

TlsState InMemoryWebview::tls_state() const {
  return shell_.on_main([&] { return tls_state_; });
}

void InMemoryWebview::set_tls_state(TlsState state) {
  shell_.on_main([&] { tls_state_ = state; });
}

bool InMemoryWebview::deliver_navigation(const std::string& url) {
  assert(shell_.is_main_thread());
  return !hooks_.navigation || hooks_.navigation(url);
}

void InMemoryWebview::deliver_page_load(const std::string& url, LoadPhase phase) {
  assert(shell_.is_main_thread());
  url_ = url;
  if (hooks_.page_load) hooks_.page_load(*this, url, phase);
}

void InMemoryWebview::deliver_title(const std::string& title) {
  assert(shell_.is_main_thread());
  if (hooks_.title_changed) hooks_.title_changed(*this, title);
}

void InMemoryWebview::deliver_new_window(const std::string& url) {
  assert(shell_.is_main_thread());
  if (hooks_.new_window) hooks_.new_window(url);
}

bool InMemoryWebview::deliver_download(DownloadEvent& event) {
  assert(shell_.is_main_thread());
  if (!hooks_.download) return event.kind == DownloadEvent::Kind::kFinished;
  return hooks_.download(*this, event);
}

void InMemoryWebview::fail_pending_scripts() {
  while (!pending_results_.empty()) {
    shell_.post_to_main([done = std::move(pending_results_.front())] {
      done(Error("The webview was closed"));
    });
    pending_results_.pop_front();
  }
}

// ---------------------------------------------------------------- window

InMemoryWindow::InMemoryWindow(InMemoryShell& shell, WindowSettings settings)
    : shell_(shell),
      label_(settings.label),
      title_(std::move(settings.title)),
      width_(settings.width),
      height_(settings.height) {
  WebviewSettings ui;
  ui.url = std::string(kAppOrigin) + "/" + settings.page;
  ui_ = std::make_shared<InMemoryWebview>(shell, label_, label_, InMemoryWebview::Kind::kUi,
                                          std::move(ui));
}

std::string InMemoryWindow::title() const {
  return shell_.on_main([&] { return title_; });
}

Result<void> InMemoryWindow::set_title(const std::string& title) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Browser window is unavailable");
    title_ = title;
    return {};
  });
}

bool InMemoryWindow::is_focused() const {
  return shell_.on_main([&] {
    std::lock_guard lock(shell_.registry_mutex_);
    return shell_.focused_ == label_;
  });
}

Result<void> InMemoryWindow::focus() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Browser window is unavailable");
    shell_.set_focus(label_);
    return {};
  });
}

Result<void> InMemoryWindow::close() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return {};
    closed_ = true;
    for (auto& child : children_) {
      child->closed_ = true;
      child->fail_pending_scripts();
      shell_.unregister_webview(child->label_);
    }
    children_.clear();
    for (auto& popup : popup_webviews_) {
      popup->closed_ = true;
      popup->fail_pending_scripts();
      shell_.unregister_webview(popup->label_);
    }
    popup_webviews_.clear();
    ui_->closed_ = true;
    ui_->fail_pending_scripts();
    shell_.forget_window(label_);
    return {};
  });
}

std::shared_ptr<Webview> InMemoryWindow::ui_webview() const { return ui_; }

std::vector<std::shared_ptr<Webview>> InMemoryWindow::child_webviews() const {
  return shell_.on_main([&] {
    return std::vector<std::shared_ptr<Webview>>(children_.begin(), children_.end());
  });
}

Result<std::shared_ptr<Webview>> InMemoryWindow::create_child_webview(WebviewSettings settings) {
  return shell_.on_main([&]() -> Result<std::shared_ptr<Webview>> {
    if (closed_) return Error("Browser window is unavailable");
    if (settings.label.empty()) return Error("A webview needs a label");
    if (shell_.label_taken(settings.label)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    if (auto refused = shell_.take_refusal(shell_.refused_creations_, settings.label)) return Error(*refused);
    const bool take_focus = settings.focus;
    auto label = settings.label;
    auto webview = std::make_shared<InMemoryWebview>(shell_, label, label_,
                                                     InMemoryWebview::Kind::kChild, std::move(settings));
    shell_.register_webview(webview);
    children_.push_back(webview);
    if (take_focus) {
      std::lock_guard lock(shell_.registry_mutex_);
      shell_.focused_child_[label_] = label;
    }
    return std::shared_ptr<Webview>(webview);
  });
}

Result<std::shared_ptr<Webview>> InMemoryWindow::show_popup(PopupSettings settings) {
  return shell_.on_main([&]() -> Result<std::shared_ptr<Webview>> {
    if (closed_) return Error("Browser window is unavailable");
    const LogicalRect& b = settings.bounds;
    if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
          std::isfinite(b.height)) ||
        b.width < 1 || b.height < 1) {
      return Error("Invalid popup bounds");
    }
    for (const auto& popup : popup_webviews_) {
      if (popup->label_ != settings.label) continue;
      popup->bounds_ = b;
      return std::shared_ptr<Webview>(popup);
    }
    if (settings.label.empty()) return Error("A webview needs a label");
    if (shell_.label_taken(settings.label)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    WebviewSettings page;
    page.label = settings.label;
    page.url = std::string(kAppOrigin) + "/" + settings.page;
    page.bounds = b;
    page.focus = false;
    auto popup = std::make_shared<InMemoryWebview>(shell_, settings.label, label_,
                                                   InMemoryWebview::Kind::kPopup, std::move(page));
    shell_.register_webview(popup);
    popup_webviews_.push_back(popup);
    return std::shared_ptr<Webview>(popup);
  });
}

std::vector<std::shared_ptr<InMemoryWebview>> InMemoryWindow::popup_webviews() const {
  return shell_.on_main([&] { return popup_webviews_; });
}

void InMemoryWindow::popup_menu(std::vector<PopupMenuItem> items, double x, double y,
                                std::function<void(std::optional<std::string>)> on_choice) {
  shell_.on_main([&] { popups_.push_back({std::move(items), x, y, std::move(on_choice)}); });
}

void InMemoryWindow::answer_next_popup(std::optional<std::string> id) {
  assert(shell_.is_main_thread());
  assert(!popups_.empty());
  auto request = std::move(popups_.front());
  popups_.pop_front();
  request.on_choice(std::move(id));
}

// ---------------------------------------------------------------- calls

struct PendingCall::Sink final : ReplySink {
  void deliver(bool ok_answer, std::string text) override {
    std::lock_guard lock(mutex);
    answered = true;
    ok = ok_answer;
    body = std::move(text);
  }
  mutable std::mutex mutex;
  bool answered = false;
  bool ok = false;
  std::string body;
};

bool PendingCall::answered() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->answered;
}

bool PendingCall::ok() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->ok;
}

std::string PendingCall::body() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->body;
}

// ---------------------------------------------------------------- shell

InMemoryShell::InMemoryShell()
    : main_thread_(std::this_thread::get_id()), tasks_(std::make_unique<TaskRuntime>()) {}

InMemoryShell::~InMemoryShell() {
  settle(std::chrono::seconds(30));
  // Scripts still waiting for a result fail as their webviews go away, and
  // whoever waits for them hears of it before the task run time stops.
  std::vector<std::shared_ptr<InMemoryWebview>> webviews;
  {
    std::lock_guard lock(registry_mutex_);
    for (const auto& [label, webview] : webviews_) webviews.push_back(webview);
  }
  for (const auto& webview : webviews) webview->fail_pending_scripts();
  settle(std::chrono::seconds(30));
  tasks_.reset();
  pump();
}

std::vector<std::shared_ptr<Window>> InMemoryShell::windows() const {
  std::lock_guard lock(registry_mutex_);
  std::vector<std::shared_ptr<Window>> all;
  for (const auto& [label, window] : windows_) all.push_back(window);
  return all;
}

std::shared_ptr<Window> InMemoryShell::window(std::string_view label) const {
  return window_record(label);
}

std::shared_ptr<Webview> InMemoryShell::webview(std::string_view label) const {
  return webview_record(label);
}

std::shared_ptr<InMemoryWindow> InMemoryShell::window_record(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

std::shared_ptr<InMemoryWebview> InMemoryShell::webview_record(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  auto found = webviews_.find(label);
  return found == webviews_.end() ? nullptr : found->second;
}

std::shared_ptr<Window> InMemoryShell::focused_window() const {
  std::lock_guard lock(registry_mutex_);
  if (!focused_) return nullptr;
  auto found = windows_.find(*focused_);
  return found == windows_.end() ? nullptr : found->second;
}

Result<std::shared_ptr<Window>> InMemoryShell::create_window(WindowSettings settings) {
  return on_main([&]() -> Result<std::shared_ptr<Window>> {
    if (settings.label.empty()) return Error("A window needs a label");
    if (label_taken(settings.label)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    if (auto refused = take_refusal(refused_creations_, settings.label)) return Error(*refused);
    const bool take_focus = settings.focus;
    auto window = std::make_shared<InMemoryWindow>(*this, std::move(settings));
    {
      std::lock_guard lock(registry_mutex_);
      windows_.emplace(window->label(), window);
      webviews_.emplace(window->label(), window->ui_);
    }
    if (take_focus) set_focus(window->label());
    return std::shared_ptr<Window>(window);
  });
}

Result<void> InMemoryShell::emit_to(std::string_view target, std::string_view event,
                                    std::string payload_json) {
  std::lock_guard lock(registry_mutex_);
  if (!webviews_.contains(target)) return Error("No webview labelled " + std::string(target));
  events_.push_back({std::string(target), std::string(event), std::move(payload_json)});
  return {};
}

namespace {
template <typename Items>
auto find_menu_item(Items& items, std::string_view id) -> decltype(items.data()) {
  for (auto& item : items) {
    if (!item.id.empty() && item.id == id) return &item;
    if (auto* inner = find_menu_item(item.children, id)) return inner;
  }
  return nullptr;
}
}  // namespace

Result<void> InMemoryShell::set_menu_bar(std::vector<MenuItem> menus) {
  return on_main([&]() -> Result<void> {
    if (menu_bar_ == menus) return {};
    menu_bar_ = std::move(menus);
    show_menu_change("");
    return {};
  });
}

std::vector<MenuItem> InMemoryShell::menu_bar() const {
  return const_cast<InMemoryShell*>(this)->on_main([&] { return menu_bar_; });
}

bool InMemoryShell::has_submenu(std::string_view submenu_id) const {
  return const_cast<InMemoryShell*>(this)->on_main([&] {
    const MenuItem* submenu = find_menu_item(menu_bar_, submenu_id);
    return submenu != nullptr && submenu->kind == MenuItem::Kind::kSubmenu;
  });
}

Result<void> InMemoryShell::set_submenu_items(std::string_view submenu_id,
                                              std::vector<MenuItem> items) {
  return on_main([&]() -> Result<void> {
    auto* submenu = find_menu_item(menu_bar_, submenu_id);
    if (submenu == nullptr || submenu->kind != MenuItem::Kind::kSubmenu) {
      return Error("No submenu with id " + std::string(submenu_id));
    }
    if (submenu->children == items) return {};
    submenu->children = std::move(items);
    show_menu_change(std::string(submenu_id));
    return {};
  });
}

Result<void> InMemoryShell::set_menu_item_checked(std::string_view item_id, bool checked) {
  return on_main([&]() -> Result<void> {
    auto* item = find_menu_item(menu_bar_, item_id);
    if (item == nullptr || item->kind != MenuItem::Kind::kCheck) {
      return Error("No check item with id " + std::string(item_id));
    }
    item->checked = checked;
    auto* shown = find_menu_item(shown_menu_bar_, item_id);
    if (shown != nullptr && shown->kind == MenuItem::Kind::kCheck) shown->checked = checked;
    return {};
  });
}

void InMemoryShell::show_menu_change(const std::string& submenu_id) {
  if (bar_menu_open_) {
    if (std::find(waiting_menu_changes_.begin(), waiting_menu_changes_.end(), submenu_id) ==
        waiting_menu_changes_.end()) {
      waiting_menu_changes_.push_back(submenu_id);
    }
    return;
  }
  if (submenu_id.empty()) {
    if (shown_menu_bar_ == menu_bar_) return;
    shown_menu_bar_ = menu_bar_;
  } else {
    const MenuItem* set = find_menu_item(menu_bar_, submenu_id);
    MenuItem* shown = find_menu_item(shown_menu_bar_, submenu_id);
    if (set == nullptr || shown == nullptr || shown->children == set->children) return;
    shown->children = set->children;
  }
  menu_changes_.push_back(submenu_id);
}

void InMemoryShell::open_file_dialog(const std::string& window_label, FileDialogOptions options,
                                     FileDialogCallback on_choice) {
  on_main([&] {
    dialogs_.push_back(
        {DialogRequest::Kind::kOpen, window_label, std::move(options), std::move(on_choice)});
  });
}

void InMemoryShell::save_file_dialog(const std::string& window_label, FileDialogOptions options,
                                     FileDialogCallback on_choice) {
  on_main([&] {
    dialogs_.push_back(
        {DialogRequest::Kind::kSave, window_label, std::move(options), std::move(on_choice)});
  });
}

void InMemoryShell::add_window_listener(std::function<void(const WindowEvent&)> listener) {
  on_main([&] { window_listeners_.push_back(std::move(listener)); });
}

void InMemoryShell::add_menu_listener(std::function<void(const std::string&)> listener) {
  on_main([&] { menu_listeners_.push_back(std::move(listener)); });
}

void InMemoryShell::set_ipc_handler(IpcHandler handler) {
  on_main([&] { ipc_handler_ = std::move(handler); });
}

void InMemoryShell::set_second_instance_handler(
    std::function<void(std::vector<std::string>, std::string)> handler) {
  on_main([&] { second_instance_handler_ = std::move(handler); });
}

bool InMemoryShell::is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void InMemoryShell::run_on_main(std::function<void()> work) {
  if (is_main_thread()) {
    work();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  post_to_main([&] {
    try {
      work();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  finished.get();
}

void InMemoryShell::post_to_main(std::function<void()> work) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(work));
  }
  queue_changed_.notify_all();
}

void InMemoryShell::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) {
  {
    std::lock_guard lock(queue_mutex_);
    delayed_.emplace(std::chrono::steady_clock::now() + delay, std::move(work));
  }
  queue_changed_.notify_all();
}

UserInput InMemoryShell::last_user_input() const {
  std::lock_guard lock(registry_mutex_);
  return input_;
}

Result<std::filesystem::path> InMemoryShell::app_data_directory() const {
  std::lock_guard lock(registry_mutex_);
  if (!data_directory_) return Error("The application data directory is unknown");
  return *data_directory_;
}

void InMemoryShell::set_app_data_directory(std::filesystem::path folder) {
  std::lock_guard lock(registry_mutex_);
  data_directory_ = std::move(folder);
}

Result<std::filesystem::path> InMemoryShell::download_directory() const {
  std::lock_guard lock(registry_mutex_);
  if (!download_directory_) return Error("The download folder is unknown");
  return *download_directory_;
}

void InMemoryShell::set_download_directory(std::filesystem::path folder) {
  std::lock_guard lock(registry_mutex_);
  download_directory_ = std::move(folder);
}

void InMemoryShell::reveal_file(const std::filesystem::path& path,
                                std::function<void(Result<void>)> done) {
  Result<void> outcome;
  {
    std::lock_guard lock(registry_mutex_);
    revealed_.push_back(path);
    outcome = reveal_result_;
  }
  post_to_main([done = std::move(done), outcome = std::move(outcome)]() mutable {
    done(std::move(outcome));
  });
}

std::vector<std::filesystem::path> InMemoryShell::revealed_files() const {
  std::lock_guard lock(registry_mutex_);
  return revealed_;
}

void InMemoryShell::set_reveal_result(Result<void> result) {
  std::lock_guard lock(registry_mutex_);
  reveal_result_ = std::move(result);
}

std::size_t InMemoryShell::pump() {
  assert(is_main_thread());
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(queue_mutex_);
      const auto now = std::chrono::steady_clock::now();
      while (!delayed_.empty() && delayed_.begin()->first <= now) {
        queue_.push_back(std::move(delayed_.begin()->second));
        delayed_.erase(delayed_.begin());
      }
      if (queue_.empty()) return ran;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    job();
    ++ran;
  }
}

bool InMemoryShell::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump();
    if (done()) return true;
    std::unique_lock lock(queue_mutex_);
    if (std::chrono::steady_clock::now() >= deadline) return false;
    queue_changed_.wait_for(lock, std::chrono::milliseconds(2), [this] { return !queue_.empty(); });
  }
}

void InMemoryShell::settle(std::chrono::milliseconds limit) {
  pump_until(
      [this] {
        if (!tasks_ || !tasks_->idle()) return false;
        std::lock_guard lock(queue_mutex_);
        return queue_.empty();
      },
      limit);
}

PendingCall InMemoryShell::invoke(std::string_view webview_label, std::string name,
                                  std::string payload, InvokeOptions options) {
  assert(is_main_thread());
  PendingCall pending;
  pending.sink_ = std::make_shared<PendingCall::Sink>();
  Reply reply(pending.sink_);
  auto caller = webview_record(webview_label);
  if (!caller) {
    reply.reject("No webview labelled " + std::string(webview_label));
    return pending;
  }
  if (!ipc_handler_) {
    reply.reject("No command handler is installed");
    return pending;
  }
  CommandCall call{std::move(name),
                   options.payload_kind,
                   std::move(payload),
                   std::string(webview_label),
                   options.document_url ? *options.document_url : caller->url_,
                   options.top_frame,
                   std::move(reply)};
  ipc_handler_(std::move(call));
  return pending;
}

CallOutcome InMemoryShell::call(std::string_view webview_label, std::string name,
                                std::string payload, InvokeOptions options) {
  return wait(invoke(webview_label, std::move(name), std::move(payload), std::move(options)));
}

CallOutcome InMemoryShell::wait(const PendingCall& call, std::chrono::milliseconds limit) {
  if (!pump_until([&] { return call.answered(); }, limit)) {
    return {false, "<no answer>"};
  }
  return {call.ok(), call.body()};
}

std::vector<EmittedEvent> InMemoryShell::events() const {
  std::lock_guard lock(registry_mutex_);
  return events_;
}

std::vector<EmittedEvent> InMemoryShell::events_named(std::string_view event) const {
  std::lock_guard lock(registry_mutex_);
  std::vector<EmittedEvent> named;
  for (const auto& emitted : events_) {
    if (emitted.event == event) named.push_back(emitted);
  }
  return named;
}

void InMemoryShell::clear_events() {
  std::lock_guard lock(registry_mutex_);
  events_.clear();
}

void InMemoryShell::focus_window(std::optional<std::string> label) {
  assert(is_main_thread());
  if (label) {
    set_focus(*label);
    return;
  }
  std::optional<std::string> old;
  {
    std::lock_guard lock(registry_mutex_);
    old = std::exchange(focused_, std::nullopt);
  }
  if (old) notify_window({WindowEvent::Kind::kUnfocused, *old});
}

void InMemoryShell::choose_menu_item(const std::string& item_id) {
  assert(is_main_thread());
  auto listeners = menu_listeners_;
  for (auto& listener : listeners) listener(item_id);
}

void InMemoryShell::open_bar_menu() {
  assert(is_main_thread());
  bar_menu_open_ = true;
}

void InMemoryShell::close_bar_menu() {
  assert(is_main_thread());
  bar_menu_open_ = false;
  for (const std::string& submenu_id : std::exchange(waiting_menu_changes_, {})) {
    show_menu_change(submenu_id);
  }
}

std::vector<MenuItem> InMemoryShell::shown_menu_bar() const {
  return const_cast<InMemoryShell*>(this)->on_main([&] { return shown_menu_bar_; });
}

std::vector<std::string> InMemoryShell::menu_changes() const {
  return const_cast<InMemoryShell*>(this)->on_main([&] { return menu_changes_; });
}

void InMemoryShell::clear_menu_changes() {
  on_main([&] { menu_changes_.clear(); });
}

void InMemoryShell::answer_next_dialog(std::optional<std::vector<std::string>> paths) {
  assert(is_main_thread());
  assert(!dialogs_.empty());
  auto request = std::move(dialogs_.front());
  dialogs_.pop_front();
  request.on_choice(std::move(paths));
}

void InMemoryShell::start_second_instance(std::vector<std::string> args, std::string cwd) {
  assert(is_main_thread());
  if (second_instance_handler_) second_instance_handler_(std::move(args), std::move(cwd));
}

void InMemoryShell::record_user_input() { record_user_input_at(std::chrono::steady_clock::now()); }

void InMemoryShell::record_user_input_at(std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(registry_mutex_);
  ++input_.count;
  input_.at = at;
}

void InMemoryShell::notify_window(WindowEvent event) {
  post_to_main([this, event = std::move(event)] {
    auto listeners = window_listeners_;
    for (auto& listener : listeners) listener(event);
  });
}

bool InMemoryShell::label_taken(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  return webviews_.contains(label) || windows_.contains(label);
}

void InMemoryShell::register_webview(const std::shared_ptr<InMemoryWebview>& webview) {
  std::lock_guard lock(registry_mutex_);
  webviews_.emplace(webview->label(), webview);
}

void InMemoryShell::unregister_webview(const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  webviews_.erase(label);
}

void InMemoryShell::forget_window(const std::string& label) {
  bool was_focused = false;
  {
    std::lock_guard lock(registry_mutex_);
    windows_.erase(label);
    webviews_.erase(label);
    focused_child_.erase(label);
    if (focused_ == label) {
      focused_.reset();
      was_focused = true;
    }
  }
  if (was_focused) notify_window({WindowEvent::Kind::kUnfocused, label});
  notify_window({WindowEvent::Kind::kDestroyed, label});
}

void InMemoryShell::refuse_next_creation(std::string label, std::string reason) {
  std::lock_guard lock(registry_mutex_);
  refused_creations_[std::move(label)] = std::move(reason);
}

void InMemoryShell::refuse_next_close(std::string label, std::string reason) {
  std::lock_guard lock(registry_mutex_);
  refused_closes_[std::move(label)] = std::move(reason);
}

std::optional<std::string> InMemoryShell::take_refusal(
    std::map<std::string, std::string, std::less<>>& refusals, const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  auto found = refusals.find(label);
  if (found == refusals.end()) return std::nullopt;
  std::string reason = std::move(found->second);
  refusals.erase(found);
  return reason;
}

void InMemoryShell::set_focus(const std::string& label) {
  std::optional<std::string> old;
  {
    std::lock_guard lock(registry_mutex_);
    if (focused_ == label || !windows_.contains(label)) return;
    old = std::exchange(focused_, label);
  }
  if (old) notify_window({WindowEvent::Kind::kUnfocused, *old});
  notify_window({WindowEvent::Kind::kFocused, label});
}

}  // namespace zelo::shell::testing

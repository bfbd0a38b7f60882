// A webview's record: its place, zoom, focus, developer tools, the engine
// calls made on it, its browsing data and its close.

#include "shell/testing/in_memory_webview.h"

#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Keeps one webview's state in plain members and logs engine calls as text instead of driving a
// browser engine. The methods hand their work to the shell's on_main and return what it gives
// back. Calls here that change the view and report a Result fail once closed_ is set, apart from a
// repeated close(), while the getters go on answering from the last values. closed_ is set by
// close() or by the owning window when that closes.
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

void InMemoryWebview::set_document_url(std::string url) {
  shell_.on_main([&] { url_ = std::move(url); });
}

TlsState InMemoryWebview::tls_state() const {
  return shell_.on_main([&] { return tls_state_; });
}

void InMemoryWebview::set_tls_state(TlsState state) {
  shell_.on_main([&] { tls_state_ = state; });
}

Result<void> InMemoryWebview::set_bounds(const LogicalRect& bounds) {
  return shell_.on_main([&]() -> Result<void> {
    // The closed check comes first, so a closed UI webview reports that it is closed and not that
    // it fills its window. A rejected call leaves the old bounds in place.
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
    // One lock spans the lookup and the write, so both see the same state of the registry.
    std::lock_guard lock(shell_.registry_mutex_);
    auto window = shell_.windows_.find(window_label_);
    if (window == shell_.windows_.end()) return Error("Browser window is unavailable");
    // There is one entry per window label, so this replaces whichever webview of the window had
    // the focus before. The window itself does not gain the input focus here.
    shell_.focused_child_[window_label_] = label_;
    return {};
  });
}

// True when this webview is the one recorded for its window, whether or not that window has the
// input focus. A window without an entry gives false.
bool InMemoryWebview::has_focus() const {
  return shell_.on_main([&] {
    std::lock_guard lock(shell_.registry_mutex_);
    auto found = shell_.focused_child_.find(window_label_);
    return found != shell_.focused_child_.end() && found->second == label_;
  });
}

namespace {
// A closed view gives an error and leaves the log as it was; an open one gets the text appended.
// The log therefore holds only accepted calls, in the order they were made.
Result<void> record_call(bool closed, std::vector<std::string>& calls, std::string call) {
  if (closed) return Error("Website view is closed");
  calls.push_back(std::move(call));
  return {};
}
}  // namespace

Result<void> InMemoryWebview::navigate(const std::string& url) {
  return shell_.on_main([&]() -> Result<void> {
    auto recorded = record_call(closed_, engine_calls_, "navigate " + url);
    // The URL changes at once, without waiting for a page load or running a hook, and only when
    // the call was logged.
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

std::vector<std::string> InMemoryWebview::engine_calls() const {
  return shell_.on_main([&] { return engine_calls_; });
}

Result<void> InMemoryWebview::set_key_handler(KeyHandler handler) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    key_handler_ = std::move(handler);
    return {};
  });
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
    // Counted before the closed state is looked at, so a request on a closed view counts too.
    ++clear_count_;
    // The outcome is fixed at this point. clear_result_ is copied, so it stays in place for later
    // calls, and a new result or a close that comes before the callback runs does not alter this
    // answer.
    Result<void> outcome = closed_ ? Result<void>(Error("Website view is closed")) : clear_result_;
    // The task owns the callback and the outcome, because the locals may be gone when it runs.
    // on_done must hold a function, since calling an empty std::function throws.
    shell_.post_to_main([done = std::move(on_done), outcome = std::move(outcome)]() mutable {
      done(std::move(outcome));
    });
  });
}

int InMemoryWebview::clear_browsing_data_count() const {
  return shell_.on_main([&] { return clear_count_; });
}

void InMemoryWebview::set_clear_browsing_data_result(Result<void> result) {
  shell_.on_main([&] { clear_result_ = std::move(result); });
}

// The UI and refusal checks come before any change, so a view that may not close stays open.
// Closing a second time succeeds and does nothing more.
Result<void> InMemoryWebview::close() {
  return shell_.on_main([&]() -> Result<void> {
    if (ui_) return Error("A UI webview closes with its window");
    if (closed_) return {};
    if (auto refused = shell_.take_refusal(shell_.refused_closes_, label_)) return Error(*refused);
    // Set before the pending scripts are failed, so code reached from there already finds the view
    // closed.
    closed_ = true;
    fail_pending_scripts();
    shell_.unregister_webview(label_);
    // Without a window record there is no list to leave. Otherwise both lists are searched by
    // pointer, which saves a test of the kind, and the window gives up its share of the ownership.
    if (auto window = shell_.window_record(window_label_)) {
      std::erase_if(window->children_, [&](const auto& child) { return child.get() == this; });
      std::erase_if(window->popup_webviews_, [&](const auto& popup) { return popup.get() == this; });
    }
    return {};
  });
}

}  // namespace zelo::shell::testing

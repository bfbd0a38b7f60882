// The GTK application: start-up on the session bus (single instance), the
// shell's state and the hand-off to the main loop, windows and the menu bar's
// model.

#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/gtk_shell.h"

#include <algorithm>

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// Runs the GTK application and keeps the state that windows, webviews and the menu bar share.
// run() connects the signals and enters the main loop; start-up then builds the network sessions
// and the menu bar, and the first command line makes the configured windows and calls the set-up
// hook. Calls that touch widgets go through on_main, which waits for the main thread and returns
// the outcome. The maps, listeners, handlers and menu model are guarded by one mutex, and
// listeners are copied out of it before they are called.
void on_startup(GApplication*, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  register_app_scheme(state);

  const std::string data_dir = application_data_directory(state->context->identifier);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), state->context->identifier.c_str(), nullptr);
  gchar* web_data = g_build_filename(data_dir.c_str(), "webkit", nullptr);
  state->session = webkit_network_session_new(web_data, cache_dir);
  g_free(web_data);
  g_free(cache_dir);
  state->private_session = webkit_network_session_new_ephemeral();
  for (WebKitNetworkSession* session : {state->session, state->private_session}) {
    g_signal_connect(session, "download-started", G_CALLBACK(on_session_download_started), state);
  }

  state->menus = std::make_unique<NativeMenuBar>(
      state->application, [state](const std::string& id) { state->notify_menu(id); });
  // set_menu_bar may have stored a bar before `menus` existed, in which case nothing was shown;
  // the stored model is copied under the lock and shown now.
  std::vector<MenuItem> bar;
  {
    std::lock_guard lock(state->mutex);
    bar = state->menu_model;
  }
  state->menus->show_bar(std::move(bar));
}

int on_command_line(GApplication* application, GApplicationCommandLine* command_line,
                    gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  // A later launch arrives here in the instance already running. Its program name is skipped, so
  // an argv of {program, a, b} hands the handler {a, b}, together with the directory that launch
  // started in.
  if (g_application_command_line_get_is_remote(command_line)) {
    int argc = 0;
    gchar** argv = g_application_command_line_get_arguments(command_line, &argc);
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    g_strfreev(argv);
    const gchar* cwd = g_application_command_line_get_cwd(command_line);
    std::function<void(std::vector<std::string>, std::string)> handler;
    {
      std::lock_guard lock(state->mutex);
      // Copied so that the handler runs without the mutex and may itself call shell methods that
      // take it.
      handler = state->second_instance_handler;
    }
    if (handler) handler(std::move(args), cwd != nullptr ? cwd : "");
    return 0;
  }
  // Windows and set-up belong to the first local command line only; a repeated one must not make
  // the same labels again.
  if (state->started) return 0;
  state->started = true;
  for (const config::WindowConfig& window : state->context->windows) {
    if (!window.create_at_start) continue;
    WindowSettings settings{window.label, window.title, window.page, window.width, window.height,
                            true};
    auto made = state->make_window(settings, window.min_width, window.min_height);
    if (!made) {
      // The error is kept in the state because a signal handler can only return an exit status;
      // run() returns this error in place of that status once the loop has ended.
      state->setup_error = Error(made.message());
      g_application_quit(application);
      return 1;
    }
    // Shown first thing in the main loop: showing renders the window, which
    // takes a while, and nothing of it is drawn before the loop runs anyway,
    // so the pages that set-up opens start loading meanwhile.
    g_idle_add_full(
        G_PRIORITY_HIGH,
        +[](gpointer data) -> gboolean {
          // The idle source holds only a weak reference, so a window that is gone before its turn
          // is skipped rather than kept alive. The destroy callback below frees the weak_ptr when
          // the source is removed.
          if (auto window = static_cast<std::weak_ptr<GtkWindowImpl>*>(data)->lock()) window->show(true);
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<GtkWindowImpl>(*made),
        +[](gpointer data) { delete static_cast<std::weak_ptr<GtkWindowImpl>*>(data); });
  }
  // The hook runs after the configured windows are registered, so it can find them by label, but
  // before their idle sources show them.
  if (state->setup) {
    Result<void> done = state->setup();
    if (!done) {
      state->setup_error = Error("error encountered during setup hook: " + done.message());
      // Tells a failed hook from a window that could not be made, which sets `setup_error` alone.
      state->setup_failed = true;
      g_application_quit(application);
      return 1;
    }
  }
  return 0;
}

// The item with that id among `items` and their submenus, or nullptr.
template <typename Items>
auto find_menu_item(Items& items, std::string_view id) -> decltype(items.data()) {
  // Searches depth first: an item is compared before its children, and its children before its
  // next sibling, so the first match in menu order wins when an id repeats. The returned pointer
  // leads into `items` and is good only while that vector stays unchanged, which for the shared
  // model means while the mutex is held.
  for (auto& item : items) {
    if (item.kind != MenuItem::Kind::kSeparator && item.id == id) return &item;
    if (auto* found = find_menu_item(item.children, id)) return found;
  }
  return nullptr;
}

}  // namespace

Error gone_error(std::string_view what, std::string_view label) {
  return Error("The " + std::string(what) + " " + std::string(label) + " no longer exists");
}

Error closing_error() { return Error("The browser is shutting down"); }

Result<void> on_main(const std::weak_ptr<GtkShell::State>& shell,
                     const std::function<Result<void>()>& work) {
  auto state = shell.lock();
  if (!state) return closing_error();
  // Starts as an error so that the caller still gets a failure if `run` returns without having
  // called `work`.
  Result<void> outcome = closing_error();
  state->main.run([&] { outcome = work(); });
  return outcome;
}

std::string valid_utf8(std::string text) {
  // The length is passed explicitly, so text holding a NUL byte also counts as invalid. Invalid
  // bytes are replaced with U+FFFD: an "a", a stray 0xFF and a "b" become "a", U+FFFD, "b".
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) return text;
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  std::string out = valid;
  g_free(valid);
  return out;
}

std::string application_data_directory(const std::string& identifier) {
  gchar* path = g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr);
  std::string out = path;
  g_free(path);
  return out;
}

// ---- State

void GtkShell::State::note_user_input() {
  // Stored as a raw steady-clock tick count, from which last_user_input rebuilds the time point.
  // The time is written before the count goes up, and the reader loads them in the opposite order.
  input_at.store(std::chrono::steady_clock::now().time_since_epoch().count());
  input_count.fetch_add(1);
}

void GtkShell::State::notify_window_event(WindowEvent event) {
  // Listeners hear of a change from the main loop, never from inside the
  // call that caused it.
  main.post([self = shared_from_this(), event = std::move(event)] {
    std::vector<std::function<void(const WindowEvent&)>> listeners;
    {
      std::lock_guard lock(self->mutex);
      // Copied when the event is delivered, so listeners added after the post still hear it, and a
      // listener may add another without meeting a held lock.
      listeners = self->window_listeners;
    }
    for (const auto& listener : listeners) listener(event);
  });
}

// Calls the listeners at once on the calling thread, unlike notify_window_event, which posts. The
// list is copied first so that they run without the mutex.
void GtkShell::State::notify_menu(const std::string& id) {
  std::vector<std::function<void(const std::string&)>> listeners;
  {
    std::lock_guard lock(mutex);
    listeners = menu_listeners;
  }
  for (const auto& listener : listeners) listener(id);
}

std::shared_ptr<GtkWebviewImpl> GtkShell::State::find_webview(std::string_view label) const {
  std::lock_guard lock(mutex);
  auto found = webviews.find(label);
  return found == webviews.end() ? nullptr : found->second;
}

std::shared_ptr<GtkWindowImpl> GtkShell::State::find_window(std::string_view label) const {
  std::lock_guard lock(mutex);
  auto found = windows.find(label);
  return found == windows.end() ? nullptr : found->second;
}

bool GtkShell::State::register_webview(const std::shared_ptr<GtkWebviewImpl>& view) {
  std::lock_guard lock(mutex);
  // emplace leaves an existing entry alone, so a taken label yields false and the earlier webview
  // stays registered.
  return webviews.emplace(view->label(), view).second;
}

void GtkShell::State::unregister_webview(const std::string& label, const GtkWebviewImpl* view) {
  std::lock_guard lock(mutex);
  auto found = webviews.find(label);
  // The pointer is compared as well as the label, so a webview that never got the label, or whose
  // label has since gone to another, cannot remove the other one's entry.
  if (found != webviews.end() && found->second.get() == view) webviews.erase(found);
}

Result<std::shared_ptr<GtkWindowImpl>> GtkShell::State::make_window(const WindowSettings& settings,
                                                                    double min_width,
                                                                    double min_height) {
  // `application` is set by run(), so a window asked for earlier fails here.
  if (application == nullptr) return Error("The browser has not started");
  auto window = std::make_shared<GtkWindowImpl>(weak_from_this(), settings.label, settings.title);
  {
    std::lock_guard lock(mutex);
    // Claims the label before building, so that two calls with one label cannot both go on, and
    // the window can already be found by label while it is built. A failed build gives the label
    // up again below.
    if (!windows.emplace(settings.label, window).second) {
      return Error("A window labelled " + settings.label + " already exists");
    }
  }
  Result<void> built =
      window->build(*this, settings.page, settings.width, settings.height, min_width, min_height);
  if (!built) {
    std::lock_guard lock(mutex);
    windows.erase(settings.label);
    return built.error();
  }
  return window;
}

// ---- GtkShell

GtkShell::GtkShell() : state_(std::make_shared<State>()) {}

GtkShell::~GtkShell() { state_->main.close(); }

Result<int> GtkShell::run(const config::ApplicationContext& context, int argc, char** argv,
                          std::function<Result<void>()> setup) {
  if (!gtk_init_check()) return Error("cannot open the display");
  // Only the address is kept, so the caller's context must outlive the uses made of it through the
  // state.
  state_->context = &context;
  state_->setup = std::move(setup);
  gtk_window_set_default_icon_name(context.default_window_icon_name.c_str());
  GtkApplication* application =
      gtk_application_new(context.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  state_->application = application;
  // Connected before g_application_run, which emits both signals from inside the call.
  g_signal_connect(application, "startup", G_CALLBACK(on_startup), state_.get());
  g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), state_.get());
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  state_->main.close();
  // A failure recorded during start-up takes precedence over the exit status.
  if (state_->setup_error) return *state_->setup_error;
  return status;
}

bool GtkShell::setup_failed() const { return state_->setup_failed; }

std::vector<std::shared_ptr<Window>> GtkShell::windows() const {
  std::lock_guard lock(state_->mutex);
  // The copies share ownership, so the caller can go on using the windows after the lock is
  // released, even if one is unregistered meanwhile.
  std::vector<std::shared_ptr<Window>> out;
  for (const auto& [label, window] : state_->windows) out.push_back(window);
  return out;
}

std::shared_ptr<Window> GtkShell::window(std::string_view label) const {
  return state_->find_window(label);
}

std::shared_ptr<Webview> GtkShell::webview(std::string_view label) const {
  return state_->find_webview(label);
}

std::shared_ptr<Window> GtkShell::focused_window() const {
  std::lock_guard lock(state_->mutex);
  for (const auto& [label, window] : state_->windows) {
    if (window->is_focused()) return window;
  }
  return nullptr;
}

Result<std::shared_ptr<Window>> GtkShell::create_window(WindowSettings settings) {
  std::shared_ptr<Window> made;
  Result<void> outcome = on_main(state_, [&]() -> Result<void> {
    // Windows made at run time get 0 for both minimum sizes; only configured windows pass their
    // own.
    auto window = state_->make_window(settings, 0, 0);
    if (!window) return window.error();
    (*window)->show(settings.focus);
    made = window.value();
    return {};
  });
  if (!outcome) return outcome.error();
  return made;
}

Result<void> GtkShell::set_menu_bar(std::vector<MenuItem> menus) {
  {
    std::lock_guard lock(state_->mutex);
    // The model is the reference for later calls, so an equal bar returns without waiting for the
    // main thread.
    if (state_->menu_model == menus) return {};
    state_->menu_model = menus;
  }
  // Waited for: `menus` stays alive.
  return on_main(state_, [&]() -> Result<void> {
    // `menus` is null until on_startup has run; until then storing the model is enough, as
    // on_startup shows it.
    if (state_->menus) state_->menus->show_bar(std::move(menus));
    return {};
  });
}

std::vector<MenuItem> GtkShell::menu_bar() const {
  std::lock_guard lock(state_->mutex);
  return state_->menu_model;
}

bool GtkShell::has_submenu(std::string_view submenu_id) const {
  std::lock_guard lock(state_->mutex);
  // Asks the stored model rather than the shown bar, which may lag behind while a menu is open. An
  // item of another kind with that id does not count.
  const MenuItem* submenu = find_menu_item(state_->menu_model, submenu_id);
  return submenu != nullptr && submenu->kind == MenuItem::Kind::kSubmenu;
}

Result<void> GtkShell::set_submenu_items(std::string_view submenu_id, std::vector<MenuItem> items) {
  {
    std::lock_guard lock(state_->mutex);
    MenuItem* submenu = find_menu_item(state_->menu_model, submenu_id);
    if (submenu == nullptr || submenu->kind != MenuItem::Kind::kSubmenu) {
      return Error("No submenu has the id " + std::string(submenu_id));
    }
    if (submenu->children == items) return {};
    // Copied rather than moved, since `items` is still needed for the shown bar. The `submenu`
    // pointer must not be used past this block, as another thread may replace the model once the
    // lock is released.
    submenu->children = items;
  }
  return on_main(state_, [&]() -> Result<void> {
    if (state_->menus) state_->menus->show_submenu(submenu_id, std::move(items));
    return {};
  });
}

Result<void> GtkShell::set_menu_item_checked(std::string_view item_id, bool checked) {
  {
    std::lock_guard lock(state_->mutex);
    MenuItem* item = find_menu_item(state_->menu_model, item_id);
    if (item == nullptr || item->kind != MenuItem::Kind::kCheck) {
      return Error("No check item has the id " + std::string(item_id));
    }
    // Kept in the model too, so that menu_bar() reports the mark and a later comparison with a new
    // bar takes it into account.
    item->checked = checked;
  }
  return on_main(state_, [&]() -> Result<void> {
    if (state_->menus) state_->menus->set_checked(item_id, checked);
    return {};
  });
}

void GtkShell::add_window_listener(std::function<void(const WindowEvent&)> listener) {
  std::lock_guard lock(state_->mutex);
  state_->window_listeners.push_back(std::move(listener));
}

void GtkShell::add_menu_listener(std::function<void(const std::string& item_id)> listener) {
  std::lock_guard lock(state_->mutex);
  state_->menu_listeners.push_back(std::move(listener));
}

void GtkShell::set_ipc_handler(IpcHandler handler) {
  std::lock_guard lock(state_->mutex);
  // A later call replaces the handler, whereas listeners add up.
  state_->ipc_handler = std::move(handler);
}

void GtkShell::set_second_instance_handler(
    std::function<void(std::vector<std::string> args, std::string cwd)> handler) {
  std::lock_guard lock(state_->mutex);
  state_->second_instance_handler = std::move(handler);
}

bool GtkShell::is_main_thread() const { return state_->main.is_main_thread(); }

void GtkShell::run_on_main(std::function<void()> work) { state_->main.run(work); }

void GtkShell::post_to_main(std::function<void()> work) { state_->main.post(std::move(work)); }

void GtkShell::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) {
  // Clamped before the cast so that it cannot wrap: a delay of -5 ms becomes 0, and one beyond
  // G_MAXUINT milliseconds, about 49.7 days, is cut to that.
  const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, G_MAXUINT);
  state_->main.post_after(static_cast<unsigned>(milliseconds), std::move(work));
}

TaskRuntime& GtkShell::tasks() { return state_->tasks; }

Result<std::filesystem::path> GtkShell::app_data_directory() const {
  // The directory is named after the identifier in the context, which is there only once run() has
  // set it.
  if (state_->context == nullptr) return Error("The application has not started");
  return std::filesystem::path(application_data_directory(state_->context->identifier));
}

Result<std::filesystem::path> GtkShell::download_directory() const {
  const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  // GLib returns null when the desktop has no such directory set.
  if (folder == nullptr || *folder == '\0') return Error("The desktop names no download folder");
  return std::filesystem::path(folder);
}

UserInput GtkShell::last_user_input() const {
  UserInput input;
  // Reads the count before the time: whoever sees a new count also gets the time of that input or
  // of a later one, not an older time.
  input.count = state_->input_count.load();
  input.at = std::chrono::steady_clock::time_point(
      std::chrono::steady_clock::duration(state_->input_at.load()));
  return input;
}

}  // namespace zelo::shell::gtk

// The GTK application: start-up on the session bus (single instance), the
// application's own content under its custom URI scheme, the menu bar,
// native dialogs, events to labels and the hand-off to the main loop.

#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/gtk_shell.h"

#include <libsoup/soup.h>

#include <algorithm>
#include <cctype>

#include "shell/app_origin.h"
#include "shell_gtk/asset_server.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

constexpr const char* kAppScheme = "zelo";

void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  AssetResponse answer;
  answer.status = 404;
  if (state->context != nullptr && uri != nullptr && is_app_content_url(uri)) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    answer = serve_asset(state->context->assets, path != nullptr ? path : "/",
                                 state->context->content_security_policy);
  }
  g_debug("request %s: %d %s", uri != nullptr ? uri : "", answer.status, answer.path.c_str());
  if (answer.status != 200) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(answer.body.size());
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             +[](gpointer data) { delete static_cast<std::string*>(data); },
                                             body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  if (!answer.content_security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                answer.content_security_policy.c_str());
  }
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

void on_startup(GApplication*, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  WebKitWebContext* web_context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(web_context, kAppScheme, on_app_scheme_request, state,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure: the UI is a secure context. (Registered as local too, WebKit
  // refuses the page's own module script and fetches.)
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);

  const std::string data_dir = application_data_directory(state->context->identifier);
  gchar* cache_dir = g_build_filename(g_get_user_cache_dir(), state->context->identifier.c_str(), nullptr);
  gchar* web_data = g_build_filename(data_dir.c_str(), "webkit", nullptr);
  state->session = webkit_network_session_new(web_data, cache_dir);
  g_free(web_data);
  g_free(cache_dir);
  state->private_session = webkit_network_session_new_ephemeral();
  for (WebKitNetworkSession* session : {state->session, state->private_session}) {
    g_signal_connect(session, "download-started",
                     G_CALLBACK(+[](WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
                       auto* state = static_cast<GtkShell::State*>(data);
                       WebKitWebView* view = webkit_download_get_web_view(download);
                       std::shared_ptr<GtkWebviewImpl> owner;
                       {
                         std::lock_guard lock(state->mutex);
                         for (const auto& [label, webview] : state->webviews) {
                           if (webview->view() == view) owner = webview;
                         }
                       }
                       if (owner && !owner->is_ui()) {
                         owner->on_download_started(download);
                       } else {
                         webkit_download_cancel(download);
                       }
                     }),
                     state);
  }

  state->menus = std::make_unique<NativeMenuBar>(
      state->application, [state](const std::string& id) { state->notify_menu(id); });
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
      handler = state->second_instance_handler;
    }
    if (handler) handler(std::move(args), cwd != nullptr ? cwd : "");
    return 0;
  }
  if (state->started) return 0;
  state->started = true;
  for (const config::WindowConfig& window : state->context->windows) {
    if (!window.create_at_start) continue;
    WindowSettings settings{window.label, window.title, window.page, window.width, window.height,
                            true};
    auto made = state->make_window(settings, window.min_width, window.min_height);
    if (!made) {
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
          if (auto window = static_cast<std::weak_ptr<GtkWindowImpl>*>(data)->lock()) window->show(true);
          return G_SOURCE_REMOVE;
        },
        new std::weak_ptr<GtkWindowImpl>(*made),
        +[](gpointer data) { delete static_cast<std::weak_ptr<GtkWindowImpl>*>(data); });
  }
  if (state->setup) {
    Result<void> done = state->setup();
    if (!done) {
      state->setup_error = Error("error encountered during setup hook: " + done.message());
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
  for (auto& item : items) {
    if (item.kind != MenuItem::Kind::kSeparator && item.id == id) return &item;
    if (auto* found = find_menu_item(item.children, id)) return found;
  }
  return nullptr;
}

void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* native = gtk_file_filter_new();
    gtk_file_filter_set_name(native, valid_utf8(filter.name).c_str());
    for (const std::string& extension : filter.extensions) {
      if (extension == "*") {
        gtk_file_filter_add_pattern(native, "*");
      } else {
        gtk_file_filter_add_suffix(native, extension.c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, native);
    g_object_unref(native);
  }
}

void show_file_dialog(GtkShell::State& state, const std::string& window_label,
                      FileDialogOptions options, FileDialogCallback on_choice, bool save) {
  GtkWindow* parent = nullptr;
  if (auto window = state.find_window(window_label)) parent = window->native();
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = options.title.empty() ? (save ? "Save File" : "Open File") : options.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(valid_utf8(title).c_str(), parent,
                                                             action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (!save) gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  add_filters(chooser, options.filters);
  if (!options.default_path.empty()) {
    GFile* file = g_file_new_for_path(options.default_path.c_str());
    const bool is_dir = g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY;
    if (is_dir) {
      gtk_file_chooser_set_current_folder(chooser, file, nullptr);
    } else if (save) {
      if (GFile* folder = g_file_get_parent(file); folder != nullptr && g_path_is_absolute(options.default_path.c_str())) {
        gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
        g_object_unref(folder);
      } else if (folder != nullptr) {
        g_object_unref(folder);
      }
      gchar* name = g_path_get_basename(options.default_path.c_str());
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(name);
    } else {
      gtk_file_chooser_set_file(chooser, file, nullptr);
    }
    g_object_unref(file);
  }
  auto* callback = new FileDialogCallback(std::move(on_choice));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<FileDialogCallback> done(static_cast<FileDialogCallback*>(data));
                     std::optional<std::vector<std::string>> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       paths.emplace();
                       GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
                       for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
                         auto* file = G_FILE(g_list_model_get_item(files, i));
                         if (gchar* path = g_file_get_path(file)) {
                           paths->emplace_back(path);
                           g_free(path);
                         }
                         g_object_unref(file);
                       }
                       g_object_unref(files);
                       if (paths->empty()) paths.reset();
                     }
                     gtk_native_dialog_destroy(dialog);
                     g_object_unref(dialog);
                     (*done)(std::move(paths));
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Revealing a file: the desktop's file manager is asked over D-Bus to show
// it selected; without one the folder is opened with its default handler.
// The path travels as a file URI in a D-Bus message or to GIO, never through
// a command line.
constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
constexpr int kFileManagerTimeoutMs = 5000;

struct Reveal {
  std::filesystem::path path;
  std::function<void(Result<void>)> done;
};

void open_folder_instead(std::unique_ptr<Reveal> reveal) {
  GFile* folder = g_file_new_for_path(reveal->path.parent_path().c_str());
  gchar* uri = g_file_get_uri(folder);
  g_object_unref(folder);
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          reveal->done(Result<void>());
          return;
        }
        std::string message = error != nullptr ? error->message : "The folder could not be opened";
        g_clear_error(&error);
        reveal->done(Error(std::move(message)));
      },
      reveal.release());
  g_free(uri);
}

void reveal_in_file_manager(const std::filesystem::path& path, std::function<void(Result<void>)> done) {
  auto reveal = std::make_unique<Reveal>(Reveal{path, std::move(done)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr,
            +[](GObject*, GAsyncResult* result, gpointer data) {
              std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
              GDBusConnection* bus = g_bus_get_finish(result, nullptr);
              if (bus == nullptr) {
                open_folder_instead(std::move(reveal));
                return;
              }
              GFile* file = g_file_new_for_path(reveal->path.c_str());
              gchar* uri = g_file_get_uri(file);
              g_object_unref(file);
              const gchar* uris[] = {uri, nullptr};
              g_dbus_connection_call(
                  bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
                  g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                  kFileManagerTimeoutMs, nullptr,
                  +[](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
                    GError* error = nullptr;
                    GVariant* reply =
                        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                    if (reply != nullptr) {
                      g_variant_unref(reply);
                      reveal->done(Result<void>());
                      return;
                    }
                    g_debug("no file manager showed the file: %s",
                            error != nullptr ? error->message : "no answer");
                    g_clear_error(&error);
                    open_folder_instead(std::move(reveal));
                  },
                  reveal.release());
              g_free(uri);
              g_object_unref(bus);
            },
            reveal.release());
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
  Result<void> outcome = closing_error();
  state->main.run([&] { outcome = work(); });
  return outcome;
}

std::string gtk_accelerator(std::string_view accelerator) {
  if (accelerator.empty()) return {};
  std::string out;
  std::string_view rest = accelerator;
  std::string key;
  while (!rest.empty()) {
    size_t plus = rest.find('+', 1);
    std::string_view part = plus == std::string_view::npos ? rest : rest.substr(0, plus);
    rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
    if (!rest.empty()) {
      if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control") {
        out += "<Control>";
      } else if (part == "Shift") {
        out += "<Shift>";
      } else if (part == "Alt" || part == "Option") {
        out += "<Alt>";
      } else if (part == "Super" || part == "Meta") {
        out += "<Super>";
      } else {
        return {};
      }
      continue;
    }
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {"Plus", "plus"},     {"=", "equal"},          {"-", "minus"},        {",", "comma"},
        {".", "period"},      {"/", "slash"},          {"[", "bracketleft"},  {"]", "bracketright"},
        {";", "semicolon"},   {"'", "apostrophe"},     {"`", "grave"},        {"\\", "backslash"},
        {"Space", "space"},   {"Enter", "Return"},     {"Return", "Return"},  {"Esc", "Escape"},
        {"Escape", "Escape"}, {"Backspace", "BackSpace"}, {"Delete", "Delete"}, {"Tab", "Tab"},
        {"Left", "Left"},     {"Right", "Right"},      {"Up", "Up"},          {"Down", "Down"},
        {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"}, {"Home", "Home"},   {"End", "End"},
    };
    key.clear();
    for (const auto& [name, gtk_name] : kNames) {
      if (part == name) key = gtk_name;
    }
    if (key.empty()) {
      if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
        key = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(part[0]))));
      } else if (part.size() >= 2 && part[0] == 'F' && std::isdigit(static_cast<unsigned char>(part[1]))) {
        key = std::string(part);
      } else {
        return {};
      }
    }
    out += key;
  }
  guint keyval = 0;
  GdkModifierType modifiers{};
  if (!gtk_accelerator_parse(out.c_str(), &keyval, &modifiers) || keyval == 0) return {};
  return out;
}

std::string menu_label(std::string_view text) {
  std::string out;
  for (char c : valid_utf8(std::string(text))) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

std::string valid_utf8(std::string text) {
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
      listeners = self->window_listeners;
    }
    for (const auto& listener : listeners) listener(event);
  });
}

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
  return webviews.emplace(view->label(), view).second;
}

void GtkShell::State::unregister_webview(const std::string& label, const GtkWebviewImpl* view) {
  std::lock_guard lock(mutex);
  auto found = webviews.find(label);
  if (found != webviews.end() && found->second.get() == view) webviews.erase(found);
}

Result<std::shared_ptr<GtkWindowImpl>> GtkShell::State::make_window(const WindowSettings& settings,
                                                                    double min_width,
                                                                    double min_height) {
  if (application == nullptr) return Error("The browser has not started");
  auto window = std::make_shared<GtkWindowImpl>(weak_from_this(), settings.label, settings.title);
  {
    std::lock_guard lock(mutex);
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
  state_->context = &context;
  state_->setup = std::move(setup);
  gtk_window_set_default_icon_name(context.default_window_icon_name.c_str());
  GtkApplication* application =
      gtk_application_new(context.identifier.c_str(), G_APPLICATION_HANDLES_COMMAND_LINE);
  state_->application = application;
  g_signal_connect(application, "startup", G_CALLBACK(on_startup), state_.get());
  g_signal_connect(application, "command-line", G_CALLBACK(on_command_line), state_.get());
  const int status = g_application_run(G_APPLICATION(application), argc, argv);
  state_->main.close();
  if (state_->setup_error) return *state_->setup_error;
  return status;
}

bool GtkShell::setup_failed() const { return state_->setup_failed; }

std::vector<std::shared_ptr<Window>> GtkShell::windows() const {
  std::lock_guard lock(state_->mutex);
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
    auto window = state_->make_window(settings, 0, 0);
    if (!window) return window.error();
    (*window)->show(settings.focus);
    made = window.value();
    return {};
  });
  if (!outcome) return outcome.error();
  return made;
}

Result<void> GtkShell::emit_to(std::string_view target, std::string_view event,
                               std::string payload_json) {
  auto view = state_->find_webview(target);
  if (!view) return Error("No webview is labelled " + std::string(target));
  state_->main.post([weak = std::weak_ptr<GtkWebviewImpl>(view), event = std::string(event),
                     payload = std::move(payload_json)] {
    if (auto view = weak.lock()) view->deliver_event(event, payload);
  });
  return {};
}

Result<void> GtkShell::set_menu_bar(std::vector<MenuItem> menus) {
  {
    std::lock_guard lock(state_->mutex);
    if (state_->menu_model == menus) return {};
    state_->menu_model = menus;
  }
  // Waited for: `menus` stays alive.
  return on_main(state_, [&]() -> Result<void> {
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
    item->checked = checked;
  }
  return on_main(state_, [&]() -> Result<void> {
    if (state_->menus) state_->menus->set_checked(item_id, checked);
    return {};
  });
}

void GtkShell::open_file_dialog(const std::string& window_label, FileDialogOptions options,
                                FileDialogCallback on_choice) {
  state_->main.post([state = state_, window_label, options = std::move(options),
                     on_choice = std::move(on_choice)]() mutable {
    show_file_dialog(*state, window_label, std::move(options), std::move(on_choice), false);
  });
}

void GtkShell::save_file_dialog(const std::string& window_label, FileDialogOptions options,
                                FileDialogCallback on_choice) {
  state_->main.post([state = state_, window_label, options = std::move(options),
                     on_choice = std::move(on_choice)]() mutable {
    show_file_dialog(*state, window_label, std::move(options), std::move(on_choice), true);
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
  const auto milliseconds = std::clamp<std::chrono::milliseconds::rep>(delay.count(), 0, G_MAXUINT);
  state_->main.post_after(static_cast<unsigned>(milliseconds), std::move(work));
}

TaskRuntime& GtkShell::tasks() { return state_->tasks; }

Result<std::filesystem::path> GtkShell::app_data_directory() const {
  if (state_->context == nullptr) return Error("The application has not started");
  return std::filesystem::path(application_data_directory(state_->context->identifier));
}

Result<std::filesystem::path> GtkShell::download_directory() const {
  const gchar* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder == nullptr || *folder == '\0') return Error("The desktop names no download folder");
  return std::filesystem::path(folder);
}

void GtkShell::reveal_file(const std::filesystem::path& path, std::function<void(Result<void>)> done) {
  state_->main.post([path, done = std::move(done)]() mutable { reveal_in_file_manager(path, std::move(done)); });
}

UserInput GtkShell::last_user_input() const {
  UserInput input;
  input.count = state_->input_count.load();
  input.at = std::chrono::steady_clock::time_point(
      std::chrono::steady_clock::duration(state_->input_at.load()));
  return input;
}

}  // namespace zelo::shell::gtk

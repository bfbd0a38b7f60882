#pragma once

// The application shell on GTK 4 and WebKitGTK 6.0: browser windows with the
// native menu bar, a UI webview filling each window and child webviews placed
// above it, the UI served from the embedded front end under the application
// origin, command IPC through script-message handlers, events to labels,
// native dialogs, and a single instance per user session.

#include <functional>
#include <memory>
#include <string>

#include "base/result.h"
#include "config/app_context.h"
#include "shell/shell.h"

namespace zelo::shell::gtk {

// The page-side script that defines `window.__ZELO_SHELL__` (page_bridge.js,
// compiled in). A function expression taking the webview label.
std::string_view page_bridge_source();
// The relay between the page bridge and the message handler, in an isolated
// script world (bridge_relay.js, compiled in). A function expression taking
// the webview label and secret.
std::string_view bridge_relay_source();

// The per-user data folder: $XDG_DATA_HOME (or ~/.local/share) joined with
// the application identifier.
std::string application_data_directory(const std::string& identifier);

class GtkShell final : public Application {
 public:
  // Called on the thread that will run the event loop, before it starts.
  GtkShell();
  ~GtkShell() override;
  GtkShell(const GtkShell&) = delete;
  GtkShell& operator=(const GtkShell&) = delete;

  // Runs the application. A first start registers the application on the
  // session bus, creates the configured windows with the UI and calls
  // `setup`, then runs the event loop until the last window has closed (the
  // answer is the exit status). A second start hands its arguments to the
  // running instance and answers at once. Errors: the display or the
  // application could not be started, or `setup` failed ("error encountered
  // during setup hook: " followed by its text).
  Result<int> run(const config::ApplicationContext& context, int argc, char** argv,
                  std::function<Result<void>()> setup);
  // Whether the error of `run` came from the set-up hook.
  bool setup_failed() const;

  std::vector<std::shared_ptr<Window>> windows() const override;
  std::shared_ptr<Window> window(std::string_view label) const override;
  std::shared_ptr<Webview> webview(std::string_view label) const override;
  std::shared_ptr<Window> focused_window() const override;
  Result<std::shared_ptr<Window>> create_window(WindowSettings settings) override;

  Result<void> emit_to(std::string_view target, std::string_view event,
                       std::string payload_json) override;
  Result<void> emit_latest_to(std::string_view target, std::string_view event,
                              std::string payload_json) override;

  Result<void> set_menu_bar(std::vector<MenuItem> menus) override;
  std::vector<MenuItem> menu_bar() const override;
  bool has_submenu(std::string_view submenu_id) const override;
  Result<void> set_submenu_items(std::string_view submenu_id,
                                 std::vector<MenuItem> items) override;
  Result<void> set_menu_item_checked(std::string_view item_id, bool checked) override;

  void open_file_dialog(const std::string& window_label, FileDialogOptions options,
                        FileDialogCallback on_choice) override;
  void save_file_dialog(const std::string& window_label, FileDialogOptions options,
                        FileDialogCallback on_choice) override;

  void add_window_listener(std::function<void(const WindowEvent&)> listener) override;
  void add_menu_listener(std::function<void(const std::string& item_id)> listener) override;
  void set_ipc_handler(IpcHandler handler) override;
  void set_second_instance_handler(
      std::function<void(std::vector<std::string> args, std::string cwd)> handler) override;

  bool is_main_thread() const override;
  void run_on_main(std::function<void()> work) override;
  void post_to_main(std::function<void()> work) override;
  void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) override;
  TaskRuntime& tasks() override;

  UserInput last_user_input() const override;
  Result<std::filesystem::path> app_data_directory() const override;
  Result<std::filesystem::path> download_directory() const override;
  void reveal_file(const std::filesystem::path& path,
                   std::function<void(Result<void>)> done) override;

  struct State;

 private:
  std::shared_ptr<State> state_;
};

}  // namespace zelo::shell::gtk

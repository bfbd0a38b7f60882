#pragma once

// The in-memory shell: the whole Application interface over plain records,
// so every command, hook and listener can be exercised without a display.
//
// The thread that constructs the shell is its main thread. Work posted to the
// main loop (by `post_to_main`, by a worker's shell call, by a window event or
// a script result) waits in a queue until the test pumps it (`pump`,
// `pump_until`, `call`). Nothing happens by itself: the engine's side (a page
// load, a title, a new-window request, a download, a script's result, a
// user's dialog answer or menu choice) is delivered by the test through the
// methods marked "engine" and "user" below and on the webview and window
// records (in_memory_webview.h, in_memory_window.h). A navigation counts as
// committed at once: `url()` shows the new URL, and no hook runs until the
// test delivers one.

#include <chrono>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "shell/shell.h"
#include "shell/testing/in_memory_ipc.h"
#include "shell/testing/in_memory_webview.h"
#include "shell/testing/in_memory_window.h"

namespace zelo::shell::testing {

struct DialogRequest {
  enum class Kind { kOpen, kSave };
  Kind kind = Kind::kOpen;
  std::string window_label;
  FileDialogOptions options;
  FileDialogCallback on_choice;
};

class InMemoryShell final : public Application {
 public:
  InMemoryShell();
  // Pumps until every task has ended, fails the scripts still waiting for a
  // result, pumps until the tasks that caused have ended, then stops the task
  // run time.
  ~InMemoryShell() override;

  // ---- Application
  std::vector<std::shared_ptr<Window>> windows() const override;
  std::shared_ptr<Window> window(std::string_view label) const override;
  std::shared_ptr<Webview> webview(std::string_view label) const override;
  std::shared_ptr<Window> focused_window() const override;
  Result<std::shared_ptr<Window>> create_window(WindowSettings settings) override;
  Result<void> emit_to(std::string_view target, std::string_view event,
                       std::string payload_json) override;
  Result<void> set_menu_bar(std::vector<MenuItem> menus) override;
  std::vector<MenuItem> menu_bar() const override;
  bool has_submenu(std::string_view submenu_id) const override;
  Result<void> set_submenu_items(std::string_view submenu_id, std::vector<MenuItem> items) override;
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
  TaskRuntime& tasks() override { return *tasks_; }
  UserInput last_user_input() const override;
  Result<std::filesystem::path> app_data_directory() const override;
  Result<std::filesystem::path> download_directory() const override;
  void reveal_file(const std::filesystem::path& path,
                   std::function<void(Result<void>)> done) override;

  // ---- typed lookups
  std::shared_ptr<InMemoryWindow> window_record(std::string_view label) const;
  std::shared_ptr<InMemoryWebview> webview_record(std::string_view label) const;

  // ---- the main loop
  // Runs the work queued so far and what it queues in turn, until the queue
  // is empty, together with delayed work whose time has come. Returns the
  // number of jobs run.
  std::size_t pump();
  // Pumps until `done` holds or the time is up; true when it held.
  bool pump_until(const std::function<bool()>& done,
                  std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Pumps until no task runs and nothing is queued.
  void settle(std::chrono::milliseconds limit = std::chrono::seconds(10));

  // ---- IPC, as a page calls
  PendingCall invoke(std::string_view webview_label, std::string name, std::string payload,
                     InvokeOptions options = {});
  // Invokes and pumps until the answer arrives.
  CallOutcome call(std::string_view webview_label, std::string name, std::string payload = "{}",
                   InvokeOptions options = {});
  CallOutcome wait(const PendingCall& call,
                   std::chrono::milliseconds limit = std::chrono::seconds(10));

  // ---- events
  std::vector<EmittedEvent> events() const;
  std::vector<EmittedEvent> events_named(std::string_view event) const;
  void clear_events();

  // ---- user
  // Moves the input focus to the window (nothing: no window has it).
  void focus_window(std::optional<std::string> label);
  void choose_menu_item(const std::string& item_id);
  // Opens and closes a menu of the menu bar: meanwhile changes of its items
  // wait, as on the real bar.
  void open_bar_menu();
  void close_bar_menu();
  std::size_t pending_dialogs() const { return dialogs_.size(); }
  const DialogRequest& next_dialog() const { return dialogs_.front(); }
  void answer_next_dialog(std::optional<std::vector<std::string>> paths);
  void start_second_instance(std::vector<std::string> args, std::string cwd);
  // A key or pointer press in one of the shell's windows, now or at `at`.
  void record_user_input();
  // The folder app_data_directory() answers (none until set).
  void set_app_data_directory(std::filesystem::path folder);
  // The folder download_directory() answers (none until set).
  void set_download_directory(std::filesystem::path folder);

  // ---- the menu bar as the person sees it
  std::vector<MenuItem> shown_menu_bar() const;
  // The menus whose items the person saw change, in order ("" for the whole
  // bar).
  std::vector<std::string> menu_changes() const;
  void clear_menu_changes();

  // ---- engine failures (each taken by the next matching request only)
  // The next window or child webview created under `label` is refused with
  // `reason`.
  void refuse_next_creation(std::string label, std::string reason);
  // The next close of the webview `label` fails with `reason`; it stays open.
  void refuse_next_close(std::string label, std::string reason);

  // ---- the desktop
  // The paths reveal_file was asked to show, in order.
  std::vector<std::filesystem::path> revealed_files() const;
  // The outcome reveal_file reports from now on.
  void set_reveal_result(Result<void> result);
  void record_user_input_at(std::chrono::steady_clock::time_point at);

 private:
  friend class InMemoryWebview;
  friend class InMemoryWindow;

  template <typename F>
  auto on_main(F&& work) -> decltype(work());
  void notify_window(WindowEvent event);
  bool label_taken(std::string_view label) const;
  void register_webview(const std::shared_ptr<InMemoryWebview>& webview);
  void unregister_webview(const std::string& label);
  void forget_window(const std::string& label);
  void set_focus(const std::string& label);
  // Shows the bar as set, or the submenu with that id ("" for the whole
  // bar), unless a menu is open.
  void show_menu_change(const std::string& submenu_id);

  // The refusal waiting in `refusals` for `label`, taken out.
  std::optional<std::string> take_refusal(std::map<std::string, std::string, std::less<>>& refusals,
                                          const std::string& label);

  const std::thread::id main_thread_;

  mutable std::mutex queue_mutex_;
  std::condition_variable queue_changed_;
  std::deque<std::function<void()>> queue_;
  std::multimap<std::chrono::steady_clock::time_point, std::function<void()>> delayed_;

  // Registry and records, also read by emit_to from workers.
  mutable std::mutex registry_mutex_;
  std::map<std::string, std::shared_ptr<InMemoryWindow>, std::less<>> windows_;
  std::map<std::string, std::shared_ptr<InMemoryWebview>, std::less<>> webviews_;
  std::vector<EmittedEvent> events_;
  std::optional<std::string> focused_;
  std::map<std::string, std::string, std::less<>> focused_child_;  // window -> webview
  UserInput input_;
  std::optional<std::filesystem::path> data_directory_;
  std::optional<std::filesystem::path> download_directory_;
  std::vector<std::filesystem::path> revealed_;
  Result<void> reveal_result_;
  std::map<std::string, std::string, std::less<>> refused_creations_;  // label -> reason
  std::map<std::string, std::string, std::less<>> refused_closes_;     // label -> reason

  std::vector<MenuItem> menu_bar_;  // as last set
  std::vector<MenuItem> shown_menu_bar_;
  bool bar_menu_open_ = false;
  std::vector<std::string> waiting_menu_changes_;
  std::vector<std::string> menu_changes_;
  std::deque<DialogRequest> dialogs_;
  std::vector<std::function<void(const WindowEvent&)>> window_listeners_;
  std::vector<std::function<void(const std::string&)>> menu_listeners_;
  IpcHandler ipc_handler_;
  std::function<void(std::vector<std::string>, std::string)> second_instance_handler_;

  std::unique_ptr<TaskRuntime> tasks_;
};

}  // namespace zelo::shell::testing

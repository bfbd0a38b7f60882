#pragma once

// Pieces of the GTK shell shared by its source files.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "config/app_context.h"
#include "shell_gtk/gtk_menu_bar.h"
#include "shell_gtk/gtk_shell.h"
#include "shell_gtk/main_loop.h"
#include "shell/shell.h"

namespace zelo::shell::gtk {

class GtkWindowImpl;
class GtkWebviewImpl;

// The name of the script-message handler that carries command calls; it
// exists in the isolated world only.
inline constexpr const char* kMessageHandlerName = "zelo";
// The script world of scripts that must not share globals with the page, and
// of the bridge's relay.
inline constexpr const char* kIsolatedWorldName = "zelo-isolated";
// The internal event by which a UI page learns that its window moved or was resized.
inline constexpr std::string_view kWindowGeometryEvent = "zelo-shell://window-moved-or-resized";

struct GtkShell::State : std::enable_shared_from_this<GtkShell::State> {
  MainLoopHandoff main;
  TaskRuntime tasks;

  // Readable from every thread.
  mutable std::mutex mutex;
  std::map<std::string, std::shared_ptr<GtkWindowImpl>, std::less<>> windows;
  std::map<std::string, std::shared_ptr<GtkWebviewImpl>, std::less<>> webviews;
  std::vector<std::function<void(const WindowEvent&)>> window_listeners;
  std::vector<std::function<void(const std::string&)>> menu_listeners;
  IpcHandler ipc_handler;
  std::function<void(std::vector<std::string>, std::string)> second_instance_handler;
  std::vector<MenuItem> menu_model;  // the bar as last set; `menus` may show it later
  std::atomic<std::uint64_t> input_count{0};
  std::atomic<std::int64_t> input_at{0};  // steady_clock ticks of the last input

  // Main thread only.
  GtkApplication* application = nullptr;
  const config::ApplicationContext* context = nullptr;
  WebKitNetworkSession* session = nullptr;
  WebKitNetworkSession* private_session = nullptr;
  std::unique_ptr<NativeMenuBar> menus;  // from start-up on
  std::function<Result<void>()> setup;
  std::optional<Error> setup_error;
  bool setup_failed = false;
  bool started = false;

  void note_user_input();
  void notify_window_event(WindowEvent event);
  void notify_menu(const std::string& id);
  std::shared_ptr<GtkWebviewImpl> find_webview(std::string_view label) const;
  std::shared_ptr<GtkWindowImpl> find_window(std::string_view label) const;
  // Registers a webview under its label; false when the label is taken.
  bool register_webview(const std::shared_ptr<GtkWebviewImpl>& view);
  void unregister_webview(const std::string& label, const GtkWebviewImpl* view);

  // Makes a window, not shown yet (GtkWindowImpl::show).
  Result<std::shared_ptr<GtkWindowImpl>> make_window(const WindowSettings& settings,
                                                     double min_width, double min_height);
};

// A script evaluated for its result that the engine has not completed yet.
// Settled once: by the engine, or by the webview's end.
struct PendingScript {
  ScriptResultCallback on_result;
};

// A webview: the UI webview of a window, or a child webview above it.
class GtkWebviewImpl final : public Webview, public std::enable_shared_from_this<GtkWebviewImpl> {
 public:
  GtkWebviewImpl(std::weak_ptr<GtkShell::State> shell, std::string label, std::string window_label,
                 bool ui, bool is_private);
  ~GtkWebviewImpl() override;

  // Main thread: makes the engine's webview with its content manager,
  // message handler and document-start scripts.
  void build(GtkShell::State& shell, const std::vector<DocumentStartScript>& scripts,
             WebviewHooks hooks);
  GtkWidget* widget() const { return GTK_WIDGET(view_); }
  WebKitWebView* view() const { return view_; }
  bool is_ui() const { return ui_; }
  void set_overlay(GtkOverlay* overlay) { overlay_ = overlay; }
  // Main thread: the rectangle the overlay gives this child.
  GdkRectangle allocation() const;
  // Main thread: the window went away with this webview.
  void detach();
  // Main thread: delivers an event to the page. The page is handed one
  // event at a time, the next once it has taken the last, so a page that
  // falls behind holds a queue here instead of the engine, and with
  // `latest_only` an event still queued with the same name takes the new
  // payload in its place.
  void deliver_event(const std::string& event, std::string payload_json, bool latest_only = false);
  // Main thread: the page of the `document`-th committed document has taken
  // the event handed to it (or failed to).
  void on_event_taken(std::uint64_t document);
  // Main thread: a new document replaced the page; an event handed to the
  // old one is not waited for.
  void on_document_committed();
  // Main thread: keeps `url` as the first page to load when `load_waiting`
  // is called, unless a navigation or reload comes first. The webview stays
  // unmapped until its first load ends or it is placed where the window shows
  // it: the engine loads a page that is not mapped several times faster,
  // which is what lets many restored tabs load at the engine's pace.
  void wait_to_load(std::string url);
  // Main thread: starts the load kept by `wait_to_load`, if it still waits;
  // true when it started one.
  bool load_waiting();
  // Main thread: this webview is the content of a popup (set before its first load).
  void set_popover(GtkPopover* popover) { popover_ = popover; }
  // Before `build`: events that come before the page listens are kept, the
  // latest of each, for its first listener (a popup learns its rows only by
  // events, and the first ones come while its page is still loading).
  void keep_early_events() {
    keep_early_events_ = true;
    events_before_load_.emplace();
  }
  GtkPopover* popover() const { return popover_; }
  // Before `build`: the webview shows the application's own pages only, as
  // a window's UI webview does (a popup). Its navigations elsewhere are
  // refused, and its bridge posts calls to the shell without a relay.
  void show_app_content_only() { app_content_only_ = true; }

  const std::string& label() const override { return label_; }
  std::string window_label() const override { return window_label_; }
  bool is_private() const override { return private_; }
  std::string url() const override;
  TlsState tls_state() const override;

  Result<void> set_bounds(const LogicalRect& bounds) override;
  LogicalRect bounds() const override;
  Result<void> set_visible(bool visible) override;
  bool is_visible() const override;
  Result<void> set_zoom(double factor) override;
  double zoom() const override;
  Result<void> focus() override;
  Result<void> navigate(const std::string& url) override;
  Result<void> reload() override;
  Result<void> go_back() override;
  Result<void> go_forward() override;
  Result<void> stop_loading() override;
  Result<void> evaluate_script(const std::string& source, ScriptWorld world) override;
  void evaluate_script_with_result(const std::string& source, ScriptWorld world,
                                   ScriptResultCallback on_result) override;
  Result<void> set_key_handler(KeyHandler handler) override;
  bool is_devtools_open() const override;
  Result<void> open_devtools() override;
  Result<void> close_devtools() override;
  void clear_browsing_data(std::function<void(Result<void>)> on_done) override;
  Result<void> close() override;

  // Engine signals (main thread).
  void on_message(JSCValue* message, WebKitScriptMessageReply* reply);
  gboolean on_decide_policy(WebKitPolicyDecision* decision, WebKitPolicyDecisionType type);
  gboolean on_response_policy(WebKitResponsePolicyDecision* decision);
  void on_window_requested(WebKitNavigationAction* action);
  gboolean on_script_dialog(WebKitScriptDialog* dialog);
  void on_load_changed(WebKitLoadEvent event);
  void on_uri_changed();
  void on_title_changed();
  void on_download_started(WebKitDownload* download);
  // Asks the download hook; false (refuse) when there is none.
  bool download_hook(DownloadEvent& event);
  // Main thread: a key press while this webview has the focus; true: the
  // key handler took it.
  bool on_key_pressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                      GdkModifierType state);

 private:
  // Main thread, from `build`: the message handler of command calls and the
  // page bridge in the content manager, with the relay in a webview that
  // shows websites.
  void add_command_channel();
  // Main thread: the page bridge in the top frame; with the secret, for the
  // application's own documents only, posting its calls itself.
  void add_page_bridge(const std::optional<std::string>& secret);
  // Runs `work` on the main thread while the engine's webview exists.
  Result<void> with_view(const std::function<Result<void>(WebKitWebView*)>& work);
  // Main thread: maps the webview again after `wait_to_load` unmapped it.
  void map_after_waiting();

  std::weak_ptr<GtkShell::State> shell_;
  const std::string label_;
  const std::string window_label_;
  const bool ui_;
  const bool private_;
  std::string secret_;
  WebviewHooks hooks_;

  // Main thread only.
  KeyHandler key_handler_;
  WebKitWebView* view_ = nullptr;
  WebKitUserContentManager* content_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  GtkPopover* popover_ = nullptr;
  bool keep_early_events_ = false;
  bool app_content_only_;
  // Main thread: with `keep_early_events_`, what came before the first load
  // finished (event name and payload; the latest of each event).
  std::optional<std::map<std::string, std::string>> events_before_load_;
  // Main thread: the events not yet handed to the page, oldest first, and
  // whether the page is taking one now.
  struct OutgoingEvent {
    std::string name;
    std::string payload;
    bool latest_only;
  };
  std::deque<OutgoingEvent> outgoing_events_;
  bool event_in_page_ = false;
  std::uint64_t document_count_ = 0;
  // Main thread: hands the oldest outgoing event to the page.
  void send_next_event();
  std::vector<std::weak_ptr<PendingScript>> pending_scripts_;
  std::optional<std::string> waiting_url_;
  // Set when a page is asked for while the blank first page may still be
  // loading: until an event names another address, the load events that
  // name a blank one are that page's, late, and reach no hook.
  bool blank_page_replaced_ = false;
  // The address the engine showed when the current top-level load started.
  std::string started_url_;
  bool unmapped_until_loaded_ = false;

  mutable std::mutex mutex_;
  std::string committed_url_;
  LogicalRect bounds_;
  bool visible_ = true;
  double zoom_ = 1.0;
  bool devtools_open_ = false;
  bool closed_ = false;
};

class GtkWindowImpl final : public Window, public std::enable_shared_from_this<GtkWindowImpl> {
 public:
  GtkWindowImpl(std::weak_ptr<GtkShell::State> shell, std::string label, std::string title);

  // Main thread: makes the native window, not shown yet, with its UI
  // webview loading `page`.
  Result<void> build(GtkShell::State& shell, const std::string& page, double width,
                     double height, double min_width, double min_height);
  // Main thread: shows the window, presented to the user when `focus`.
  void show(bool focus);
  GtkWindow* native() const { return window_; }
  // Main thread: the area under the menu bar that holds the webviews and
  // the pop-up menus.
  GtkOverlay* overlay() const { return overlay_; }
  bool destroyed() const { return destroyed_.load(); }
  void on_active_changed();
  void on_destroyed();
  void on_size_changed();
  // Main thread: forgets a child webview or popup that closed.
  void remove_child(const GtkWebviewImpl* view);
  // Main thread: a page of this window finished its load (or failed to). The
  // child webviews waiting for the UI start their loads once the UI page and
  // the pages that started at once meanwhile (the shown tab's) have loaded,
  // or once the wait has lasted too long: one per turn of the main loop while
  // nothing else is pending, so the UI's own calls go first.
  void on_load_finished(const GtkWebviewImpl& view);
  // Main thread: a key press anywhere in the window, before the application's
  // accelerators; true when the focused child webview's key handler took it.
  bool on_key_pressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                      GdkModifierType state);

  const std::string& label() const override { return label_; }
  std::string title() const override;
  Result<void> set_title(const std::string& title) override;
  bool is_focused() const override { return active_.load(); }
  Result<void> focus() override;
  Result<void> close() override;
  std::shared_ptr<Webview> ui_webview() const override { return ui_; }
  std::vector<std::shared_ptr<Webview>> child_webviews() const override;
  Result<std::shared_ptr<Webview>> create_child_webview(WebviewSettings settings) override;
  Result<std::shared_ptr<Webview>> show_popup(PopupSettings settings) override;
  void popup_menu(std::vector<PopupMenuItem> items, double x, double y,
                  std::function<void(std::optional<std::string>)> on_choice) override;

 private:
  // Ends the wait: every later child webview loads at once, and those that
  // wait start in turn.
  void release_waiting_loads();

  std::weak_ptr<GtkShell::State> shell_;
  const std::string label_;
  std::shared_ptr<GtkWebviewImpl> ui_;

  // Main thread only.
  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  bool ui_loaded_ = false;
  bool waiting_released_ = false;
  // The child webviews whose first load started at once while others wait.
  std::set<const GtkWebviewImpl*> leading_loads_;
  std::deque<std::weak_ptr<GtkWebviewImpl>> waiting_loads_;

  mutable std::mutex mutex_;
  std::string title_;
  std::vector<std::shared_ptr<GtkWebviewImpl>> children_;
  std::vector<std::shared_ptr<GtkWebviewImpl>> popups_;
  std::atomic<bool> active_{false};
  std::atomic<bool> destroyed_{false};
};

// Error of a call that came after the window or webview went away.
Error gone_error(std::string_view what, std::string_view label);
// Error of a call that came after the event loop ended.
Error closing_error();

// Runs `work` on the main thread of `shell` and answers its result, or the
// closing error when the loop has ended.
Result<void> on_main(const std::weak_ptr<GtkShell::State>& shell,
                     const std::function<Result<void>()>& work);

// Main thread, at start-up: the application's own content is served under
// its custom URI scheme, which counts as secure.
void register_app_scheme(GtkShell::State* state);

// The "download-started" signal of a network session (`data`: the shell's
// state).
void on_session_download_started(WebKitNetworkSession* session, WebKitDownload* download,
                                 gpointer data);

// Makes sure the text is valid UTF-8 (invalid bytes become U+FFFD).
std::string valid_utf8(std::string text);

}  // namespace zelo::shell::gtk

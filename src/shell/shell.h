#pragma once

// The application shell: the one interface through which the back end sees
// native windows, webviews, menus, dialogs, the event loop and the command
// IPC. Two implementations exist: GTK 4 + WebKitGTK (shell_gtk/) for the
// real browser, and the in-memory shell (shell/testing/) that keeps every
// window, webview, script, event, menu and dialog as plain records so the
// back end can be tested without a display.
//
// Threads
// - The thread that runs the event loop is the *main thread*. Native objects
//   are touched there only.
// - Every method of `Application`, `Window` and `Webview` may be called from
//   any thread. Called on the main thread it runs at once; called from another
//   thread it is posted to the main loop and the caller waits for it. Two
//   exceptions never wait: `Application::emit_to` and
//   `Application::post_to_main` (a worker may call them while it holds a
//   state lock that a main-thread handler is waiting for).
// - Every callback the shell makes (webview hooks, window and menu listeners,
//   the IPC handler, script results, dialog answers, second-start requests)
//   runs on the main thread, from the main loop: never from inside the shell
//   call that caused it (closing a window returns before its kDestroyed event
//   is delivered; a focus change is reported after the call that made it).
// - Never hold a state lock while you wait for the main thread from a worker
//   (`run_on_main`, or any shell call from a worker) unless the work posted
//   takes no lock: a main-thread handler may be waiting for the same lock.
//
// Labels
// Windows and webviews are found by label. A window's UI webview carries the
// window's own label ("main", "browser-window-3"); child webviews carry their
// own ("page-tab-7"). Labels are unique across all webviews while they live;
// a closed webview's label is free again at once.
//
// Errors are values (`Result`); their messages are plain sentences that the
// callers pass on unchanged.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "shell/ipc.h"
#include "shell/task_runtime.h"

namespace zelo::shell {

// A rectangle in logical pixels of a window's client area.
struct LogicalRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  friend bool operator==(const LogicalRect&, const LogicalRect&) = default;
};

// Where a script runs: in the page's own world (it sees and may set page
// globals, and the page can tamper with what it uses), or in the shell's
// isolated world (same DOM, separate globals: the page cannot override
// `JSON.stringify`, `history.back` or the like).
enum class ScriptWorld { kPage, kIsolated };

// A script that runs at the start of every new document of a webview, after
// the global object exists and before any script of the page.
struct DocumentStartScript {
  std::string source{};
  ScriptWorld world = ScriptWorld::kPage;
  bool main_frame_only = true;  // false: also in every sub-frame
};

// The outcome of a script evaluated for its result: the completion value as
// JSON text ("null" for null, "\"text\"" for a string), or an error when the
// script threw, produced no JSON value (undefined, a function), or the
// webview went away before it finished. The callback is called exactly once,
// on the main thread.
using ScriptResultCallback = std::function<void(Result<std::string>)>;

enum class LoadPhase { kStarted, kFinished };

// How the committed top-level document arrived: not over TLS, or over TLS
// with a certificate the engine trusts, or with certificate errors.
enum class TlsState { kNone, kTrusted, kUntrusted };

// A download as the engine reports it. `id` identifies the engine's download
// object: the request, the progress reports and the end of one download carry
// the same id. A download reports its progress whenever data arrived and ends
// exactly once, unless its request was refused.
struct DownloadEvent {
  enum class Kind { kRequested, kProgress, kFinished };
  Kind kind = Kind::kRequested;
  std::uint64_t id = 0;
  std::string url{};          // the URL as requested (stays the same after redirects)
  std::string destination{};  // kRequested: set by the hook to the full file path;
                              // kFinished: the path the engine wrote, or "" if unknown
  std::uint64_t received_bytes = 0;  // kProgress: the bytes received so far
  bool success = false;              // kFinished only
};

class Webview;

// A key pressed (or repeated while held) in a child webview that has the
// keyboard focus, before the page sees it. The key is named by its Windows
// virtual-key code, taken from the key as it reads without Shift ("=" for
// the "=/+" key, 0x54 for "t" and "T"); Ctrl, Shift and Alt as they are at
// the press. Keys without such a code never reach the handler.
struct KeyPress {
  std::uint32_t virtual_key = 0;
  bool ctrl = false;
  bool shift = false;
  bool alt = false;

  friend bool operator==(const KeyPress&, const KeyPress&) = default;
};

// Answers true when the key is the browser's: the page then never gets it.
// Runs on the main thread and must not block.
using KeyHandler = std::function<bool(const KeyPress&)>;

// The engine events of one child webview. Every hook runs on the main thread;
// an absent hook means the default (allow, ignore).
struct WebviewHooks {
  // Before a top-level navigation starts, with its target URL (parsed: the
  // scheme is in lower case). false cancels it.
  std::function<bool(const std::string& url)> navigation{};
  // Once when a top-level load starts and once when it finishes, with the
  // page's current URL.
  std::function<void(Webview&, const std::string& url, LoadPhase)> page_load{};
  // Every change of the document title.
  std::function<void(Webview&, const std::string& title)> title_changed{};
  // The page asked for a new window (window.open, a link with a target). The
  // engine's window is always refused; the hook decides what happens instead.
  std::function<void(const std::string& url)> new_window{};
  // A download was requested (false cancels it; on true `destination` must
  // hold the path to write) or ended (the answer is ignored).
  std::function<bool(Webview&, DownloadEvent&)> download{};
};

// A child webview to create inside a window. Like a UI webview, its top
// frame gets the page side of the IPC before any other script:
// `window.__ZELO_SHELL__.invoke(command, args)` (a promise of the answer) and
// `.listen(event, handler)`; calls from sub-frames arrive with
// `top_frame` false.
struct WebviewSettings {
  std::string label{};
  std::string url{};  // absolute URL to load first
  LogicalRect bounds;
  bool private_mode = false;  // nothing of the page stays in the profile
  bool focus = true;          // take keyboard focus when created
  // Start loading `url` only once the window's own UI page and the pages
  // that started at once meanwhile (the shown tab's) have loaded, or after
  // 10 s (at once when that has passed), so that neither starts behind pages
  // nobody sees yet. A navigation or reload before then takes the load's
  // place.
  bool load_after_window_ui = false;
  std::vector<DocumentStartScript> scripts{};
  WebviewHooks hooks{};
};

class Webview {
 public:
  virtual ~Webview() = default;

  virtual const std::string& label() const = 0;
  virtual std::string window_label() const = 0;
  virtual bool is_private() const = 0;
  // The URL of the committed top-level document ("" before the first commit).
  virtual std::string url() const = 0;
  // The engine's own view of that document's connection.
  virtual TlsState tls_state() const = 0;

  // Child webviews only: place at a rectangle of the window (width and height
  // of at least 1), show or hide.
  virtual Result<void> set_bounds(const LogicalRect& bounds) = 0;
  virtual LogicalRect bounds() const = 0;
  virtual Result<void> set_visible(bool visible) = 0;
  virtual bool is_visible() const = 0;

  virtual Result<void> set_zoom(double factor) = 0;
  virtual double zoom() const = 0;
  virtual Result<void> focus() = 0;

  virtual Result<void> navigate(const std::string& url) = 0;
  virtual Result<void> reload() = 0;
  // The engine's own back, forward and stop (not page scripts).
  virtual Result<void> go_back() = 0;
  virtual Result<void> go_forward() = 0;
  virtual Result<void> stop_loading() = 0;

  // Evaluates a script; its completion value is dropped.
  virtual Result<void> evaluate_script(const std::string& source, ScriptWorld world) = 0;
  // Evaluates a script and reports its completion value. Does not wait:
  // the callback comes later on the main thread.
  virtual void evaluate_script_with_result(const std::string& source, ScriptWorld world,
                                           ScriptResultCallback on_result) = 0;

  // Child webviews only: the handler of the keys pressed while this webview
  // has the focus; a later handler replaces an earlier one.
  virtual Result<void> set_key_handler(KeyHandler handler) = 0;

  virtual bool is_devtools_open() const = 0;
  virtual Result<void> open_devtools() = 0;
  virtual Result<void> close_devtools() = 0;

  // Clears everything the engine keeps for websites in this webview's
  // profile (cookies, caches, storage). Completes later; the callback gets
  // the outcome on the main thread.
  virtual void clear_browsing_data(std::function<void(Result<void>)> on_done) = 0;

  // Removes the webview; its label is free again when this returns. A UI
  // webview is closed by closing its window.
  virtual Result<void> close() = 0;
};

// A browser window to create. Its UI webview shows `page` of the
// application's own content (kAppOrigin + "/" + page) and carries `label`.
struct WindowSettings {
  std::string label{};
  std::string title{};
  std::string page = "index.html";
  double width = 1200;  // inner size in logical pixels
  double height = 800;
  bool focus = true;
};

// A popup of the application's own content that hangs at a place of its
// owner window's client area, above that window's webviews, and never takes
// the keyboard focus (the owner keeps it). It closes with its owner.
struct PopupSettings {
  std::string label{};  // of the popup's webview
  std::string page{};   // of the application's own content, with its query
  std::string title{};
  LogicalRect bounds;   // in the owner's client area; width and height at least 1
};

// An item of a native pop-up menu.
struct PopupMenuItem {
  std::string id{};  // "" for a separator
  std::string label{};
  bool enabled = true;
};

class Window {
 public:
  virtual ~Window() = default;

  virtual const std::string& label() const = 0;
  virtual std::string title() const = 0;
  virtual Result<void> set_title(const std::string& title) = 0;

  // Whether the window has the input focus, and asking for it.
  virtual bool is_focused() const = 0;
  virtual Result<void> focus() = 0;

  // Closes the window with its webviews; listeners then get kDestroyed.
  virtual Result<void> close() = 0;

  // The webview showing the UI (same label as the window).
  virtual std::shared_ptr<Webview> ui_webview() const = 0;
  // The child webviews, in creation order.
  virtual std::vector<std::shared_ptr<Webview>> child_webviews() const = 0;

  // Adds a child webview above the UI at `settings.bounds`. Fails when the
  // label is taken or the engine refuses; nothing remains then.
  virtual Result<std::shared_ptr<Webview>> create_child_webview(WebviewSettings settings) = 0;

  // Shows the popup labelled `settings.label` at `settings.bounds`: made when
  // there is none (loading `settings.page`), otherwise moved and resized with
  // its page kept. Fails when the label belongs to another webview or the
  // bounds are not finite. The popup's webview is found by label like any
  // other and closed with `Webview::close`.
  virtual Result<std::shared_ptr<Webview>> show_popup(PopupSettings settings) = 0;

  // Shows a pop-up menu at a logical position of the client area; the answer
  // is the chosen item's id, or nothing when the menu was dismissed.
  virtual void popup_menu(std::vector<PopupMenuItem> items, double x, double y,
                          std::function<void(std::optional<std::string>)> on_choice) = 0;
};

// The native menu bar as data.
struct MenuItem {
  enum class Kind {
    kItem,
    kCheck,
    kSeparator,
    kSubmenu,
    // Items the platform carries out itself; their ids are generated by the
    // shell and never reach the menu listeners.
    kUndo,
    kRedo,
    kCut,
    kCopy,
    kPaste,
    kSelectAll,
    kQuit,
  };
  Kind kind = Kind::kItem;
  std::string id{};
  std::string text{};
  std::string accelerator{};  // "CmdOrCtrl+Shift+N", "Alt+Left", "Ctrl+PageDown"; "" for none
  bool enabled = true;
  bool checked = false;  // kCheck only
  std::vector<MenuItem> children{};  // kSubmenu only

  friend bool operator==(const MenuItem&, const MenuItem&) = default;
};

struct WindowEvent {
  enum class Kind { kFocused, kUnfocused, kDestroyed };
  Kind kind;
  std::string label{};
};

// Native file dialogs, as the UI asks for them.
struct FileFilter {
  std::string name{};
  std::vector<std::string> extensions{};
};
struct FileDialogOptions {
  std::string title{};
  std::string default_path{};
  std::vector<FileFilter> filters{};
  bool multiple = false;   // open only
  bool directory = false;  // open only
};
// The chosen paths (one for save and for a single open), or none when the
// user cancelled.
using FileDialogCallback = std::function<void(std::optional<std::vector<std::string>>)>;

// The last user input the shell saw in any of its windows and webviews (key
// and pointer presses): a counter that grows with every input, and when.
struct UserInput {
  std::uint64_t count = 0;  // 0: no input yet
  std::chrono::steady_clock::time_point at{};
};

// Handles one command call that arrived over the IPC (see ipc.h). Installed
// once before the event loop starts.
using IpcHandler = std::function<void(CommandCall)>;

class Application {
 public:
  virtual ~Application() = default;

  // ---- windows and webviews by label
  // A copy of the set of windows, ordered by label.
  virtual std::vector<std::shared_ptr<Window>> windows() const = 0;
  virtual std::shared_ptr<Window> window(std::string_view label) const = 0;
  virtual std::shared_ptr<Webview> webview(std::string_view label) const = 0;
  // The window that has the input focus, if any.
  virtual std::shared_ptr<Window> focused_window() const = 0;
  // Creates and shows a window with its UI webview. Fails when the label is
  // taken or no window can be made (no display).
  virtual Result<std::shared_ptr<Window>> create_window(WindowSettings settings) = 0;

  // ---- events to the pages
  // Sends `event` with a JSON payload (JSON text, delivered to the page as
  // data) to the webview labelled `target`. Never waits; fails only when no
  // such webview exists at the time of the call.
  virtual Result<void> emit_to(std::string_view target, std::string_view event,
                               std::string payload_json) = 0;
  // The same for an event whose payload is a whole state (a window's tabs,
  // the history list): the page needs only the latest, so a payload the
  // page has not been handed yet may be replaced by a newer one, in its place
  // among the events sent before and after it.
  virtual Result<void> emit_latest_to(std::string_view target, std::string_view event,
                                      std::string payload_json) {
    return emit_to(target, event, std::move(payload_json));
  }

  // ---- the native menu bar
  // A change shows only what differs from the bar shown (the same items
  // again change nothing). While a menu of the bar is open, changes of items
  // wait, and the latest content of each menu is shown once it has closed;
  // `menu_bar` and `has_submenu` answer the bar as last set.
  virtual Result<void> set_menu_bar(std::vector<MenuItem> menus) = 0;
  virtual std::vector<MenuItem> menu_bar() const = 0;
  virtual bool has_submenu(std::string_view submenu_id) const = 0;
  // Replaces the items of the submenu with that id.
  virtual Result<void> set_submenu_items(std::string_view submenu_id,
                                         std::vector<MenuItem> items) = 0;
  // Sets the check mark of the check item with that id (at once, also while
  // a menu is open).
  virtual Result<void> set_menu_item_checked(std::string_view item_id, bool checked) = 0;

  // ---- native dialogs (answers come later, on the main thread)
  virtual void open_file_dialog(const std::string& window_label, FileDialogOptions options,
                                FileDialogCallback on_choice) = 0;
  virtual void save_file_dialog(const std::string& window_label, FileDialogOptions options,
                                FileDialogCallback on_choice) = 0;

  // ---- listeners and handlers (install before the event loop starts)
  virtual void add_window_listener(std::function<void(const WindowEvent&)> listener) = 0;
  virtual void add_menu_listener(std::function<void(const std::string& item_id)> listener) = 0;
  virtual void set_ipc_handler(IpcHandler handler) = 0;
  // A second start of the program hands its arguments (without the program
  // name) and working directory to this handler, then exits.
  virtual void set_second_instance_handler(
      std::function<void(std::vector<std::string> args, std::string cwd)> handler) = 0;

  // ---- threads
  virtual bool is_main_thread() const = 0;
  // Runs `work` on the main thread: at once when called there, otherwise
  // posted to the main loop while the caller waits for it to finish.
  virtual void run_on_main(std::function<void()> work) = 0;
  // Queues `work` to run later on the main loop; never waits.
  virtual void post_to_main(std::function<void()> work) = 0;
  // Queues `work` to run on the main loop once `delay` has passed; never waits.
  virtual void post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) = 0;
  // Where command tasks, blocking waits and other background work run.
  virtual TaskRuntime& tasks() = 0;

  // ---- user activity
  virtual UserInput last_user_input() const = 0;

  // ---- paths
  // The per-user folder of the application's data files (not created here).
  virtual Result<std::filesystem::path> app_data_directory() const = 0;
  // The user's download folder as the desktop names it (not created here).
  virtual Result<std::filesystem::path> download_directory() const = 0;

  // ---- the desktop
  // Shows the file in the desktop's file manager with the file selected, or
  // else opens its folder with the desktop's default handler. The path is
  // handed over as data, never as part of a command line. `done` gets the
  // outcome on the main thread once the desktop accepted or refused.
  virtual void reveal_file(const std::filesystem::path& path,
                           std::function<void(Result<void>)> done) = 0;
};

}  // namespace zelo::shell

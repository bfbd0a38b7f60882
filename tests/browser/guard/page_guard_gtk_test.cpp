// The page-action guard in the real browser: the shell counts real key and
// pointer presses (sent through the X test extension by xdotool), a page
// flooding every guarded command without a press gets only refusals while
// the browser goes on answering, and a real click opens a link and a link
// into a tab folder. The browser's context menu, driven by a right click and
// keys, reaches the commands with the argument keys they read. The folder
// script runs in the UI's own storage.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "browser_state/activity_gate.h"
#include "browser_state/browser_state.h"
#include "browser/tabs/webviews/open_tab.h"
#include "commands/all_commands.h"
#include "commands/page/tab_folders.h"
#include "config/app_context.h"
#include "json/writer.h"
#include "local_server.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"
#include "test_files.h"
#include "test_ui_page.h"
#include "x11_window.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalServer;

// Drives the default GLib context on the calling thread, one non-blocking iteration per
// millisecond, so GTK and WebKit make progress while the test waits. A timeout is only reported by
// the result. The condition is evaluated once more after the loop, so one that turns true right at
// the deadline still counts. A condition that is never true makes this a pause that keeps events
// flowing.
bool wait_for(const std::function<bool()>& done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The result includes the quotes and escapes, so the callers below can paste it straight into a
// script as a JavaScript string literal.
std::string json_text(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

// Runs xdotool with the arguments as they are (no shell in between).
void xdotool(std::vector<std::string> args) {
  // The entries point into `program` and `args` without copying, so both must stay alive and
  // unchanged until the spawn returns. The closing null marks the end of the list.
  std::vector<char*> argv;
  std::string program = "xdotool";
  argv.push_back(program.data());
  for (auto& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  gint status = 0;
  GError* error = nullptr;
  // Blocks until xdotool has exited, and the main context does not turn meanwhile. The press it
  // sent is therefore handled only when a later wait_for iterates the context, which is why
  // callers wait for an effect instead of checking at once.
  const bool ran = g_spawn_sync(nullptr, argv.data(), nullptr, G_SPAWN_SEARCH_PATH, nullptr, nullptr, nullptr,
                                nullptr, &status, &error);
  EXPECT_TRUE(ran) << (error != nullptr ? error->message : "");
  g_clear_error(&error);
  // Catches an xdotool that started but exited with an error. If it could not start, `status` is
  // still 0 and the check on `ran` is the one that reports it.
  EXPECT_TRUE(g_spawn_check_wait_status(status, nullptr));
}

// A real click (left by default) at a point of the webview, through the X server.
void click(WebKitWebView* view, double x, double y, const char* button = "1") {
  // The point goes through three coordinate systems: from the webview to its window widget, then
  // to the window's surface, and there it serves as a position inside the X window.
  GtkWidget* window = GTK_WIDGET(gtk_widget_get_root(GTK_WIDGET(view)));
  graphene_point_t in_view = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t in_window;
  // A tab that was just brought back on screen is placed at the next frame.
  ASSERT_TRUE(wait_for([&] {
    // Waits for a usable position as well as a computable one: a point outside the window's bounds
    // would send the click somewhere else. When the wait fails, the assertion leaves only this
    // function and the caller goes on.
    return gtk_widget_compute_point(GTK_WIDGET(view), window, &in_view, &in_window) && in_window.x >= 0 &&
           in_window.y >= 0 && in_window.x < gtk_widget_get_width(window) &&
           in_window.y < gtk_widget_get_height(window);
  }));
  double surface_x = 0;
  double surface_y = 0;
  // The widget's origin need not be the surface's origin, for instance when the window draws its
  // own shadow. Without this offset the click would land beside the intended point.
  gtk_native_get_surface_transform(GTK_NATIVE(window), &surface_x, &surface_y);
  const unsigned long xid = x11_window_id(GTK_WINDOW(window));
  ASSERT_NE(xid, 0u);
  // Move and click travel in one xdotool command, so the click follows the move directly.
  // Fractions of a pixel are cut off.
  xdotool({"mousemove", "--window", std::to_string(xid), std::to_string(static_cast<int>(in_window.x + surface_x)),
           std::to_string(static_cast<int>(in_window.y + surface_y)), "click", button});
}

// The answered calls of website tabs, as "<command> <arguments> -> <answer>".
class PageCallLog {
 public:
  // Passes every call on to `handler`, noting the calls of website tabs and
  // their answers on the way back.
  IpcHandler wrap(IpcHandler handler) {
    return [this, handler = std::move(handler)](CommandCall call) {
      if (call.webview_label.starts_with("page-")) {
        // The text of the call is built here because the call itself is moved into the handler on
        // the way out. Calls from other webviews, such as the UI in "main", keep their own reply
        // and leave no entry.
        call.reply = Reply(std::make_shared<Sink>(*this, call.name + " " + call.payload, call.reply));
      }
      handler(std::move(call));
    };
  }
  std::vector<std::string> entries() const {
    // Hands out a copy made under the lock, so callers can walk it while further answers are being
    // added.
    std::lock_guard lock(mutex_);
    return entries_;
  }
  bool has(const std::string& prefix) const {
    for (const auto& entry : entries()) {
      if (entry.starts_with(prefix)) return true;
    }
    return false;
  }

 private:
  // Stands in for the caller's reply. An entry is made on delivery, so a call still waiting for
  // its answer is not in the log, and the entries are in the order of the answers, not of the
  // calls.
  class Sink final : public ReplySink {
   public:
    Sink(PageCallLog& log, std::string call, Reply original)
        : log_(log), call_(std::move(call)), original_(std::move(original)) {}
    // The entry is written before the answer is passed on, so whoever sees the answer can also
    // find it in the log. The lock is released first, so that passing on the answer does not run
    // under it. Resolved and rejected answers are noted alike; only the body tells them apart.
    void deliver(bool ok, std::string body) override {
      {
        std::lock_guard lock(log_.mutex_);
        log_.entries_.push_back(call_ + " -> " + body);
      }
      if (ok) {
        original_.resolve(std::move(body));
      } else {
        original_.reject(std::move(body));
      }
    }

   private:
    PageCallLog& log_;
    std::string call_;
    Reply original_;
  };

  // Guards `entries_`; mutable so that the const readers can lock it.
  mutable std::mutex mutex_;
  std::vector<std::string> entries_;
};

// The tab page: a large link that opens in a new tab at its top left, room
// to click beside it, and every guarded command in a loop.
constexpr const char* kLinksPage = R"(<!doctype html><title>Links</title>
<body style="margin:0">
<a id="out" href="/target" target="_blank"
   style="display:block;width:300px;height:200px;background:#3a6">Open</a>
<script>
window.flood = async (times) => {
  const target = location.origin + "/target";
  const calls = [
    ["open_link_in_new_tab", {url: target}],
    ["open_link_in_new_tab", {url: target, otherSplit: true}],
    ["open_link_in_new_window", {url: target}],
    ["open_link_in_tab_folder", {url: target, folderId: "f-work"}],
    ["get_tab_folders", {}],
    ["get_external_browsers", {}],
    ["open_in_external_browser", {browserId: "other", url: target}],
  ];
  const seen = {};
  for (const [name, args] of calls) {
    const answers = [];
    for (let i = 0; i < times; i++) answers.push(window.__ZELO_SHELL__.invoke(name, args));
    for (const answer of await Promise.allSettled(answers)) {
      const key = name + ": " + (answer.status === "fulfilled" ? "answered" : String(answer.reason));
      seen[key] = (seen[key] || 0) + 1;
    }
  }
  return seen;
};
</script>)";

// Two folders, one inside the other, and two tabs that a folder listing must leave out. The inner
// folder has no title, so it is listed as "Folder": f-work "Work" first, then f-inner "Folder".
constexpr const char* kTabTree =
    R"([{"id":"f-work","type":"folder","title":"Work","children":[{"id":"tab-1","type":"tab"},)"
    R"({"id":"f-inner","type":"folder","children":[]}]},{"id":"tab-9","type":"tab"}])";

// Looked up with find() rather than compared, because the texts searched carry more around it,
// such as the command and arguments of a log entry.
constexpr std::string_view kNeedsInput = "This action needs a click or key press on the page";
// A press counts for one second. On a busy machine the way from a press to
// the command can take longer; such a step is tried again with a new press.
constexpr int kAttempts = 3;

class PageGuardGtkTest : public testing_support::OwnHomeTest {};

// The steps share one running browser and build on each other, so their order matters. The flood
// needs a press count of zero and must precede the first click; the folder step makes the second
// tab, the link click the third, and the context menu the fourth and fifth.
TEST_F(PageGuardGtkTest, OneApplicationRun) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  // A link opens the same page again, so every new tab has the link too.
  LocalServer server({{"/links", kLinksPage}, {"/target", kLinksPage}});
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  **state.session_path->lock() = home() / "session.json";
  config::ApplicationContext context = config::build_app_context(testing_support::test_ui_assets());
  context.identifier = "io.zelobrowser.PageGuardTest";
  PageCallLog page_calls;
  shell.set_ipc_handler(page_calls.wrap(testing_support::real_command_handler(shell, state, context)));

  const auto tab_ids = [&] {
    std::vector<std::string> ids;
    // The active tab is marked with a star, so one comparison covers the order of the tabs and
    // which of them is shown, as in {"a", "b*"}.
    for (const auto& tab : **state.tabs->lock()) ids.push_back(tab.id + (tab.active ? "*" : ""));
    return ids;
  };

  // The webview of the window's active tab, once its page has loaded.
  const auto active_page = [&]() -> std::shared_ptr<GtkWebviewImpl> {
    std::string active;
    // Only tabs of "main" are considered, since another window can have an active tab of its own.
    for (const auto& tab : **state.tabs->lock()) {
      if (tab.window_label == "main" && tab.active) active = tab.id;
    }
    auto view = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-" + active));
    if (view == nullptr) return nullptr;
    EXPECT_TRUE(wait_for([&] {
      // Not loading is also true of a view that has not begun to load, so the document must report
      // itself complete too. Results of run_in_page are JSON text, hence the quotes inside the
      // expected string.
      return !webkit_web_view_is_loading(view->view()) &&
             run_in_page(view->view(), "return document.readyState;").text == "\"complete\"";
    }));
    return view;
  };

  char program[] = "zelo_page_guard_gtk_tests";
  char* argv[] = {program, nullptr};
  // Set as the callback's first act. Without it, a run that ended before reaching the callback
  // would pass with nothing tested.
  bool checked = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    checked = true;
    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    // The address is tested as well because a view that has not started its first load does not
    // count as loading either.
    EXPECT_TRUE(wait_for([&] { return !webkit_web_view_is_loading(ui->view()) && !ui->url().empty(); }));
    // The key presses sent later name no window, so they go to whichever one has the focus.
    EXPECT_TRUE(wait_for([&] { return shell.focused_window() != nullptr; }));
    // Stores the tree that the folder commands list later and collects the folder events in
    // `__filed`. Awaiting listen() has the listener in place before a tab is opened into a folder.
    EXPECT_EQ(run_in_page(ui->view(),
                          "localStorage.setItem('browser.tabTree', " + json_text(kTabTree) + ");"
                          "window.__filed = [];"
                          "await window.__ZELO_SHELL__.listen('browser://open-tab-in-folder',"
                          "  e => window.__filed.push(e.payload));"
                          "return null;")
                  .text,
              "null");

    {
      SCOPED_TRACE("the folder script walks the UI's stored tree in the engine");
      // A stored tree and the listing expected from it. Folders come parent first, then children,
      // then siblings. An empty, 0, false or missing title becomes "Folder", while 5 becomes "5".
      // A folder whose id is a number is dropped together with the folders in it; one whose
      // children are not a list is kept.
      struct Case {
        const char* tree;  // null: no stored item
        const char* folders;
      };
      const Case cases[] = {
          {nullptr, "[]"},
          {"", "[]"},
          {"[]", "[]"},
          {"{\"id\":\"f\",\"type\":\"folder\"}", "[]"},
          {R"([{"id":"a","type":"folder","title":"A","children":[{"id":"b","type":"folder","title":"B"}]},)"
           R"({"id":"c","type":"folder","title":"C","children":[]}])",
           R"([{"id":"a","title":"A"},{"id":"b","title":"B"},{"id":"c","title":"C"}])"},
          {R"([{"id":"e","type":"folder","title":""},{"id":"z","type":"folder","title":0},)"
           R"({"id":"n","type":"folder"},{"id":"f","type":"folder","title":false},{"id":"t","type":"folder","title":5}])",
           R"([{"id":"e","title":"Folder"},{"id":"z","title":"Folder"},{"id":"n","title":"Folder"},)"
           R"({"id":"f","title":"Folder"},{"id":"t","title":"5"}])"},
          {R"([{"id":7,"type":"folder","title":"Numbered","children":[{"id":"x","type":"folder","title":"X"}]},)"
           R"(null,"text",{"id":"t","type":"tab"},{"id":"k","type":"folder","title":"Kept","children":7}])",
           R"([{"id":"k","title":"Kept"}])"},
      };
      // Each window lists the tree under its own key, whatever the other window stored.
      for (const char* window : {"main", "browser-window-2"}) {
        const std::string key = json_text(commands::tab_tree_storage_key(window));
        const std::string other =
            json_text(commands::tab_tree_storage_key(std::string_view(window) == "main" ? "browser-window-2" : "main"));
        const std::string script = commands::tab_folder_script(window);
        // The other window's key holds a tree with folders that occur in none of the cases, so a
        // script reading the wrong key would list f-work and fail.
        run_in_page(ui->view(), "localStorage.setItem(" + other + ", " + json_text(kTabTree) + "); return null;");
        for (const Case& c : cases) {
          SCOPED_TRACE(std::string(window) + ": " + (c.tree == nullptr ? "no item" : c.tree));
          const std::string store = c.tree == nullptr ? "localStorage.removeItem(" + key + ");"
                                                      : "localStorage.setItem(" + key + ", " + json_text(c.tree) + ");";
          // The script yields the list as JSON text. Parsing it here lets run_in_page serialize
          // the value once; otherwise the comparison would meet a quoted and escaped string.
          const auto listed = run_in_page(ui->view(), store + "return JSON.parse(" + script + ");");
          EXPECT_EQ(listed.text, c.folders);
        }
        // Text that is not valid JSON must make the script fail, unlike a missing item, which
        // gives an empty list.
        const auto broken = run_in_page(ui->view(), "localStorage.setItem(" + key + ", '[{');return " + script + ";");
        EXPECT_FALSE(broken.ok) << broken.text;
        run_in_page(ui->view(), "localStorage.removeItem(" + key + "); localStorage.removeItem(" + other + "); return null;");
      }
      // The cases overwrote and removed the items of both windows; the folder steps below need
      // this tree again.
      run_in_page(ui->view(), "localStorage.setItem('browser.tabTree', " + json_text(kTabTree) + "); return null;");
    }

    auto opened = browser::open_url_in_new_tab(shell, state, server.url("/links"), false, "main", false);
    if (!opened) return Error("no tab: " + opened.message());
    const std::string tab_id = *opened;
    auto page = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-" + tab_id));
    EXPECT_TRUE(wait_for([&] { return !webkit_web_view_is_loading(page->view()) && !page->url().empty(); }));

    {
      SCOPED_TRACE("a page calling every guarded command a thousand times without a press");
      EXPECT_EQ(shell.last_user_input().count, 0u);
      // The promise is deliberately not awaited: the script returns at once and the result arrives
      // in `__flooded` later. That way the UI's call below is made without waiting for the flood
      // to end.
      run_in_page(page->view(), "window.__flooded = null; flood(1000).then(seen => { window.__flooded = seen; });"
                                "return null;");
      // The browser answers its UI meanwhile.
      EXPECT_EQ(run_in_page(ui->view(),
                            "const state = await window.__ZELO_SHELL__.invoke('get_browser_state');"
                            "return state.tabs.length;")
                    .text,
                "1");
      std::string seen;
      EXPECT_TRUE(wait_for([&] {
        seen = run_in_page(page->view(), "return window.__flooded;").text;
        return seen != "null";
      }, std::chrono::seconds(120)));
      // Every call refused, and none got further than the input test.
      std::string expected = "{";
      // open_link_in_new_tab is expected 2000 times because the page calls it in two forms, plain
      // and with otherSplit, and counts both under one key. The names must stand in the order the
      // page calls them, since its result keeps the order in which keys were added. An answered
      // call or another error would add a key and break the match.
      for (const auto& [name, times] : {std::pair{"open_link_in_new_tab", 2000}, {"open_link_in_new_window", 1000},
                                        {"open_link_in_tab_folder", 1000}, {"get_tab_folders", 1000},
                                        {"get_external_browsers", 1000}, {"open_in_external_browser", 1000}}) {
        if (expected.size() > 1) expected += ",";
        expected += std::string("\"") + name + ": This action needs a click or key press on the page\":" +
                    std::to_string(times);
      }
      EXPECT_EQ(seen, expected + "}");
      EXPECT_EQ(tab_ids(), std::vector<std::string>{tab_id + "*"});
      EXPECT_EQ(shell.windows().size(), 1u);
      EXPECT_EQ(state.activity_gate->rate_window_count(), 0u);
    }

    {
      // WebKit itself refuses more than 100 pushState calls in a short time.
      SCOPED_TRACE("a page asking for focus a thousand times and pushing a hundred addresses");
      // The address changes only in the first 100 of the 1000 rounds, so the last one pushed is
      // step=100. Only requests fulfilled with null are counted, so a single refusal would keep
      // the count below 1000.
      run_in_page(page->view(),
                  "window.__asked = null;"
                  "const asks = [];"
                  "for (let i = 0; i < 1000; i++) {"
                  "  asks.push(window.__ZELO_SHELL__.invoke('focus_browser_tab', {pointerDown: false}));"
                  "  if (i < 100) history.pushState({}, '', '/links?step=' + (i + 1));"
                  "}"
                  "Promise.allSettled(asks).then(all => {"
                  "  window.__asked = all.filter(a => a.status === 'fulfilled' && a.value === null).length; });"
                  "return null;");
      EXPECT_EQ(run_in_page(ui->view(),
                            "const state = await window.__ZELO_SHELL__.invoke('get_browser_state');"
                            "return state.activeTabId;")
                    .text,
                "\"" + tab_id + "\"");
      EXPECT_TRUE(wait_for([&] { return run_in_page(page->view(), "return window.__asked;").text == "1000"; }));
      // The session gets the latest address, written once the burst is over.
      const std::string last = server.url("/links?step=100");
      EXPECT_TRUE(wait_for([&] {
        const auto tabs = **state.tabs->lock();
        return !tabs.empty() && tabs[0].url == last;
      }));
      EXPECT_TRUE(wait_for([&] {
        return testing_support::read_file(home() / "session.json").find(last) != std::string::npos;
      }));
    }

    std::string folder_tab;
    {
      SCOPED_TRACE("a real click beside the link lets the page list the folders and open a link into one");
      bool opened = false;
      // A refusal for lack of input, from either command, starts over with a new click and a new
      // listing. No tab was opened by then, so the tab count expected below holds whichever
      // attempt succeeds.
      for (int attempt = 0; attempt < kAttempts && !opened; ++attempt) {
        // The link covers 300 by 200 pixels from the top left, so this point lies outside it and
        // the click opens nothing by itself.
        click(page->view(), 500, 300);
        EXPECT_TRUE(wait_for([&] { return shell.last_user_input().count >= 1; }));
        const auto folders =
            run_in_page(page->view(), "return await window.__ZELO_SHELL__.invoke('get_tab_folders');").text;
        if (folders.find(kNeedsInput) != std::string::npos) continue;
        EXPECT_EQ(folders, R"([{"id":"f-work","title":"Work"},{"id":"f-inner","title":"Folder"}])");
        const auto filed = run_in_page(page->view(),
                                       "return await window.__ZELO_SHELL__.invoke('open_link_in_tab_folder',"
                                       " {url: location.origin + '/target', folderId: 'f-inner'});")
                               .text;
        if (filed.find(kNeedsInput) != std::string::npos) continue;
        EXPECT_EQ(filed, "null");
        opened = true;
      }
      const auto ids = tab_ids();
      if (ids.size() != 2u) return Error("no tab opened into the folder");
      // Cuts off the star. The comparison that follows puts it back, so it also fails if the new
      // tab is not the active one.
      folder_tab = ids[1].substr(0, ids[1].size() - 1);
      EXPECT_EQ(ids, (std::vector<std::string>{tab_id, folder_tab + "*"}));
      // The whole list is compared, so a second event for the same tab would fail as well. The
      // payload is the tab's id followed by the folder's id.
      EXPECT_TRUE(wait_for([&] {
        return run_in_page(ui->view(), "return window.__filed;").text == "[[\"" + folder_tab + "\",\"f-inner\"]]";
      }));
    }

    {
      SCOPED_TRACE("a real click on the link opens its target in a new tab");
      // This is now the tab opened into the folder. The server gives /target the same content as
      // /links, so the link is there too.
      auto shown = active_page();
      if (shown == nullptr) return Error("no active tab");
      std::string result;
      for (int attempt = 0; attempt < kAttempts && result != "\"opened\""; ++attempt) {
        const auto presses = shell.last_user_input().count;
        // Clears the result of an earlier attempt, which the wait below could otherwise take for
        // the answer to this click. Undefined is read back as null, and both null and "pending"
        // keep the wait going.
        run_in_page(shown->view(), "window.__ZELO_LINK_RESULT__ = undefined; return null;");
        click(shown->view(), 150, 100);
        EXPECT_TRUE(wait_for([&] {
          result = run_in_page(shown->view(), "return window.__ZELO_LINK_RESULT__ ?? null;").text;
          return result != "null" && result != "\"pending\"";
        }));
        EXPECT_GT(shell.last_user_input().count, presses);
        // Only a press that came too late is worth another try. Any other result ends the loop and
        // is shown by the comparison after it.
        if (result.find(kNeedsInput) == std::string::npos) break;
      }
      EXPECT_EQ(result, "\"opened\"");
      const auto tabs = **state.tabs->lock();
      if (tabs.size() != 3u) return Error("the link opened no tab");
      EXPECT_EQ(tabs[2].url, server.url("/target"));
      EXPECT_TRUE(tabs[2].active);
    }

    {
      SCOPED_TRACE("the browser's context menu calls the commands with the keys they read");
      EXPECT_EQ(run_in_page(ui->view(), "return await window.__ZELO_SHELL__.invoke("
                                        "'set_page_context_menu_enabled', {enabled: true});")
                    .text,
                "null");
      EXPECT_EQ(run_in_page(active_page()->view(), "return window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__;").text,
                "true");
      const std::string link = "\"url\":\"" + server.url("/target") + "\"";
      // The log only grows, so its size at one moment marks a place: the entries from that index
      // on are those answered since.
      const auto entries_after = [&](std::size_t first) {
        auto entries = page_calls.entries();
        return std::vector<std::string>(entries.begin() + static_cast<std::ptrdiff_t>(first), entries.end());
      };
      // Opens the menu on the link (its press lets the menu ask for the
      // folders and other browsers), then moves through it with keys.
      const auto choose = [&](std::vector<std::string> keys, const std::string& reached) {
        for (int attempt = 0; attempt < kAttempts; ++attempt) {
          // Looked up anew because an earlier choice may have brought another tab to the front.
          auto shown = active_page();
          ASSERT_NE(shown, nullptr);
          const auto asked = page_calls.entries().size();
          click(shown->view(), 150, 100, "3");
          std::vector<std::string> answers;
          EXPECT_TRUE(wait_for([&] {
            answers.clear();
            for (const auto& entry : entries_after(asked)) {
              if (entry.starts_with("get_tab_folders ") || entry.starts_with("get_external_browsers ")) {
                answers.push_back(entry);
              }
            }
            // One answer for the folders and one for the other browsers, in either order. More
            // than two would not satisfy the wait.
            return answers.size() == 2;
          }));
          if (answers.size() == 2 && answers[0].find(kNeedsInput) == std::string::npos &&
              answers[1].find(kNeedsInput) == std::string::npos) {
            // The folder item is drawn once the page has the answer.
            wait_for([] { return false; }, std::chrono::seconds(1));
            std::vector<std::string> press = {"key"};
            // The keys go out in a single xdotool call, in the given order.
            press.insert(press.end(), keys.begin(), keys.end());
            xdotool(std::move(press));
            std::string answer;
            // The outcome is not asserted here: without an answer, the attempt ends and the next
            // one opens the menu again.
            wait_for([&] {
              for (const auto& entry : entries_after(asked)) {
                if (entry.starts_with(reached)) answer = entry;
              }
              return !answer.empty();
            });
            if (!answer.empty() && answer.find(kNeedsInput) == std::string::npos) return;
          }
          // Dismisses a menu that may still be open, so that the next right click starts afresh.
          xdotool({"key", "Escape"});
        }
        ADD_FAILURE() << "the menu never reached " << reached;
      };

      const auto menu_first = page_calls.entries().size();
      // The key lists depend on the order of the menu's items: one Tab leads to the folder item,
      // two to the new tab, three to the new window. An item added before these would shift the
      // counts.
      choose({"Tab", "Tab", "Return"}, "open_link_in_new_tab {" + link + "} ->");
      EXPECT_TRUE(page_calls.has("open_link_in_new_tab {" + link + "} -> null"));
      // The three tabs from the steps before, plus this one.
      EXPECT_EQ(tab_ids().size(), 4u);

      // Right goes from the folder item into its list, where Return takes f-work, the first
      // folder.
      choose({"Tab", "Right", "Return"}, "open_link_in_tab_folder {" + link + ",\"folderId\":\"f-work\"} ->");
      EXPECT_TRUE(page_calls.has("open_link_in_tab_folder {" + link + ",\"folderId\":\"f-work\"} -> null"));
      EXPECT_EQ(tab_ids().size(), 5u);

      choose({"Tab", "Tab", "Tab", "Return"}, "open_link_in_new_window {" + link + "} ->");
      EXPECT_TRUE(page_calls.has("open_link_in_new_window {" + link + "} -> null"));
      EXPECT_EQ(shell.windows().size(), 2u);
      // Each time the menu opened on the link it asked for the folders and
      // other browsers.
      for (const auto& entry : entries_after(menu_first)) {
        if (entry.find(kNeedsInput) != std::string::npos) continue;  // a press that came too late
        if (entry.starts_with("get_tab_folders ")) {
          EXPECT_EQ(entry, R"(get_tab_folders {} -> [{"id":"f-work","title":"Work"},{"id":"f-inner","title":"Folder"}])");
        }
        if (entry.starts_with("get_external_browsers ")) {
          // A rejection is logged like an answer, which is why this message stands after the
          // arrow.
          EXPECT_EQ(entry, "get_external_browsers {} -> Choosing another browser is currently supported on macOS only");
        }
      }
    }

    {
      SCOPED_TRACE("a key press counts as input too");
      const auto presses = shell.last_user_input().count;
      // Shift alone types nothing into the page but is still a key press.
      xdotool({"key", "shift"});
      EXPECT_TRUE(wait_for([&] { return shell.last_user_input().count > presses; }));
    }

    for (const auto& window : shell.windows()) (void)window->close();
    return {};
  });
  EXPECT_TRUE(checked);
  EXPECT_TRUE(ran.ok()) << (ran ? "" : ran.message());
}

}  // namespace
}  // namespace zelo::shell::gtk

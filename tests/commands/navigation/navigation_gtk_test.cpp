// The navigation and split commands on the real GTK shell and WebKit, called
// by a UI page through the real IPC, against pages that a local HTTP server
// of the test serves on 127.0.0.1: back, forward, reload and stop move a real
// page (also one that redefines `history.back` and `window.stop`), a new tab
// sent at once to a page that never finishes stays loading, and a split view
// places two real webviews at its panes, read back from the webviews'
// allocations.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser_state/browser_state.h"
#include "browser/tabs/webviews/open_tab.h"
#include "config/app_context.h"
#include "local_server.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "session/session_file.h"
#include "shell_gtk/gtk_internal.h"
#include "test_ui_page.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalServer;

// Each page says who it is; the third redefines what a page script would use
// to go back, forward or stop, so only the engine's own calls still work.
const LocalServer::Pages kPages = {
    {"/one", "<!doctype html><title>One</title><body style='background:#1e4c7a'><h1>One</h1>"},
    {"/two", "<!doctype html><title>Two</title><body style='background:#7a1e4c'><h1>Two</h1>"},
    {"/three",
     "<!doctype html><title>Three</title><script>"
     "history.back = () => {}; history.forward = () => {}; history.go = () => {}; window.stop = () => {};"
     "</script><h1>Three</h1>"},
};

class NavigationGtkTest : public testing_support::OwnHomeTest {};

TEST_F(NavigationGtkTest, TheUiMovesRealPagesAndSplitsRealWebviews) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context = config::build_app_context(testing_support::test_ui_assets());
  context.identifier = "io.zelobrowser.NavigationTest";
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));
  LocalServer server(kPages);
  const std::filesystem::path app_data = data_dir() / "io.zelobrowser.NavigationTest";

  char program[] = "zelo_navigation_gtk_tests";
  char* argv[] = {program, nullptr};
  bool checked = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    checked = true;
    if (auto kept = testing_support::keep_stores_in(state, app_data); !kept) return kept;

    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    WebKitWebView* ui_view = ui->view();
    wait_until([&] { return !webkit_web_view_is_loading(ui_view) && !ui->url().empty(); });
    run_in_page(ui_view,
                "window.__splits = [];"
                "await window.__ZELO_SHELL__.listen('browser://split-changed', e => window.__splits.push(e.payload));"
                "return null;");
    // Calls a command from the UI page: {"ok":true,"value":...} or {"ok":false,"error":...}.
    const auto invoke = [&](const std::string& command, const std::string& args) {
      return run_in_page(ui_view, "try { return {ok: true, value: await window.__ZELO_SHELL__.invoke('" + command +
                                      "', " + args + ")}; } catch (error) { return {ok: false, error: error}; }")
          .text;
    };
    const std::string kNull = R"({"ok":true,"value":null})";
    const auto tab_record = [&](const std::string& id) {
      auto tabs = state.tabs->lock();
      for (const auto& tab : **tabs) {
        if (tab.id == id) return tab;
      }
      return records::BrowserTab{};
    };

    EXPECT_EQ(invoke("set_view_bounds", "{x: 200, y: 60, width: 806, height: 706}"), kNull);
    auto opened = browser::open_url_in_new_tab(shell, state, server.url("/one"), false, "main", false);
    if (!opened) return Error("no tab: " + opened.message());
    const std::string tab = *opened;
    const std::string tab_arg = "{tabId: '" + tab + "'}";
    auto page = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-" + tab));
    WebKitWebView* view = page->view();
    // The page shows `title` and the tab's record agrees.
    const auto shows = [&](const std::string& path, const std::string& title) {
      return wait_until([&] {
        auto record = tab_record(tab);
        return !record.loading && record.title == title && record.url == server.url(path) &&
               page->url() == server.url(path) && !webkit_web_view_is_loading(view);
      });
    };
    if (!shows("/one", "One")) return Error("the first page did not load");

    {
      SCOPED_TRACE("navigate, back, forward");
      EXPECT_EQ(invoke("navigate", "{tabId: '" + tab + "', url: '" + server.url("/two") + "'}"), kNull);
      EXPECT_TRUE(shows("/two", "Two"));
      EXPECT_EQ(invoke("navigate", "{tabId: '" + tab + "', url: '" + server.url("/three") + "'}"), kNull);
      EXPECT_TRUE(shows("/three", "Three"));
      EXPECT_TRUE(tab_record(tab).can_go_back);
      EXPECT_FALSE(tab_record(tab).can_go_forward);

      // The page redefined history.back and window.stop: the engine goes back all the same.
      EXPECT_EQ(invoke("go_back", tab_arg), kNull);
      EXPECT_TRUE(shows("/two", "Two"));
      EXPECT_TRUE(tab_record(tab).can_go_forward);
      EXPECT_EQ(invoke("go_back", tab_arg), kNull);
      EXPECT_TRUE(shows("/one", "One"));
      EXPECT_FALSE(tab_record(tab).can_go_back);
      // At the first entry nothing moves.
      EXPECT_EQ(invoke("go_back", tab_arg), kNull);
      wait_until([] { return false; }, std::chrono::milliseconds(300));
      EXPECT_TRUE(shows("/one", "One"));
      EXPECT_EQ(invoke("go_forward", tab_arg), kNull);
      EXPECT_TRUE(shows("/two", "Two"));
      EXPECT_EQ(invoke("go_forward", tab_arg), kNull);
      EXPECT_TRUE(shows("/three", "Three"));
      auto record = tab_record(tab);
      EXPECT_EQ(record.history, (std::vector<std::string>{server.url("/one"), server.url("/two"), server.url("/three")}));
      EXPECT_EQ(record.history_index, 2u);
    }
    {
      SCOPED_TRACE("reload loads the page again");
      run_in_page(view, "window.__mark = 7; return null;");
      EXPECT_EQ(invoke("reload", tab_arg), kNull);
      EXPECT_TRUE(wait_until([&] {
        return !webkit_web_view_is_loading(view) && run_in_page(view, "return window.__mark === undefined;").text == "true";
      }));
      EXPECT_TRUE(shows("/three", "Three"));
    }
    {
      SCOPED_TRACE("stop ends a load that never finishes");
      EXPECT_EQ(invoke("navigate", "{tabId: '" + tab + "', url: '" + server.url("/slow") + "'}"), kNull);
      EXPECT_TRUE(wait_until([&] { return webkit_web_view_is_loading(view) && tab_record(tab).loading; }));
      wait_until([] { return false; }, std::chrono::milliseconds(300));
      EXPECT_TRUE(webkit_web_view_is_loading(view));
      EXPECT_EQ(invoke("stop_loading", tab_arg), kNull);
      EXPECT_FALSE(tab_record(tab).loading);
      EXPECT_TRUE(wait_until([&] { return !webkit_web_view_is_loading(view); }, std::chrono::seconds(10)));
    }
    {
      SCOPED_TRACE("a new tab sent at once to a page that never finishes stays loading");
      // As the UI does it: the new tab's blank page is still on its way.
      const std::string id =
          run_in_page(ui_view,
                      "const made = await window.__ZELO_SHELL__.invoke('create_tab', {});"
                      "await window.__ZELO_SHELL__.invoke('navigate', {tabId: made.activeTabId, url: '" +
                          server.url("/slow") + "'});"
                      "return made.activeTabId;")
              .text;
      const std::string slow_tab = id.size() > 2 ? id.substr(1, id.size() - 2) : id;
      auto slow = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-" + slow_tab));
      if (!slow) return Error("no new tab: " + id);
      // Long after the blank page's load ended, the tab still loads its page.
      wait_until([] { return false; }, std::chrono::seconds(2));
      const auto record = tab_record(slow_tab);
      EXPECT_TRUE(record.loading);
      EXPECT_EQ(record.url, server.url("/slow"));
      // A page that never finished is no step of the tab's history yet.
      EXPECT_TRUE(record.history.empty());
      EXPECT_TRUE(webkit_web_view_is_loading(slow->view()));
      EXPECT_TRUE(invoke("close_tab", "{tabId: '" + slow_tab + "'}").starts_with(R"({"ok":true)"));
    }
    {
      SCOPED_TRACE("refused input leaves the tab as it was");
      const auto before = tab_record(tab);
      EXPECT_EQ(invoke("navigate", "{tabId: '" + tab + "', url: 'javascript:alert(1)'}"),
                R"({"ok":false,"error":"Only HTTP(S) URLs without embedded credentials are allowed"})");
      EXPECT_EQ(invoke("navigate", "{tabId: 'tab-999', url: 'shop.test'}"),
                R"({"ok":false,"error":"That tab does not belong to this browser window"})");
      EXPECT_EQ(invoke("go_back", "{tabId: 'tab-999'}"),
                R"({"ok":false,"error":"That tab does not belong to this browser window"})");
      EXPECT_EQ(tab_record(tab), before);
    }

    {
      SCOPED_TRACE("a split places two real webviews at its panes");
      EXPECT_EQ(invoke("navigate", "{tabId: '" + tab + "', url: '" + server.url("/one") + "'}"), kNull);
      EXPECT_TRUE(shows("/one", "One"));
      auto second = browser::open_url_in_new_tab(shell, state, server.url("/two"), false, "main", false);
      if (!second) return Error("no second tab: " + second.message());
      GtkWidget* overlay = gtk_widget_get_parent(ui->widget());
      const auto placed = [&](const std::string& id) {
        graphene_rect_t rect{};
        auto webview = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-" + id));
        if (!gtk_widget_compute_bounds(webview->widget(), overlay, &rect)) return std::vector<float>{};
        return std::vector<float>{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
      };
      struct Layout {
        const char* call;
        const char* args;
        std::vector<float> first;   // the new tab
        std::vector<float> second;  // the first tab
      } layouts[] = {
          // Side by side: 806 less the gap is 800, half each.
          {"split_tab", "side: 'left'", {200, 60, 400, 706}, {606, 60, 400, 706}},
          {"resize_tab_split", "firstPanePercent: 30", {200, 60, 240, 706}, {446, 60, 560, 706}},
          // One above the other: 706 less the gap is 700.
          {"split_tab", "side: 'top'", {200, 60, 806, 350}, {200, 416, 806, 350}},
          {"resize_tab_split", "firstPanePercent: 80", {200, 60, 806, 560}, {200, 626, 806, 140}},
      };
      for (const auto& layout : layouts) {
        SCOPED_TRACE(std::string(layout.call) + " " + layout.args);
        const std::string args = std::string(layout.call) == "split_tab"
                                     ? "{tabId: '" + *second + "', targetTabId: '" + tab + "', " + layout.args + "}"
                                     : std::string("{") + layout.args + "}";
        EXPECT_EQ(invoke(layout.call, args), kNull);
        EXPECT_TRUE(wait_until([&] { return placed(*second) == layout.first && placed(tab) == layout.second; },
                                  std::chrono::seconds(10)));
        EXPECT_EQ(placed(*second), layout.first);
        EXPECT_EQ(placed(tab), layout.second);
      }
      EXPECT_EQ(invoke("resize_tab_split", "{firstPanePercent: 81}"),
                R"({"ok":false,"error":"Invalid split divider position"})");
      EXPECT_EQ(invoke("get_split_tabs", "{}"),
                R"({"ok":true,"value":{"firstTabId":")" + *second + R"(","secondTabId":")" + tab +
                    R"(","orientation":"vertical","firstPanePercent":80}})");

      // Without the split the active tab fills the area and the other is parked.
      EXPECT_EQ(invoke("clear_tab_split", "{}"), kNull);
      EXPECT_TRUE(wait_until([&] { return placed(*second) == std::vector<float>{200, 60, 806, 706}; },
                                std::chrono::seconds(10)));
      EXPECT_EQ(placed(tab), (std::vector<float>{20000, 20000, 806, 706}));
      EXPECT_EQ(run_in_page(ui_view, "return window.__splits.slice(-2).map(s => s && s.firstPanePercent);").text,
                "[80,null]");
    }
    {
      SCOPED_TRACE("the session file still reads and holds both tabs");
      shell.tasks().wait_idle();
      auto session = session::load_session(app_data / "session.json");
      EXPECT_EQ(session.tabs.size(), 2u);
      EXPECT_FALSE(std::filesystem::exists(app_data / "session.json.unreadable"));
    }
    (void)shell.window("main")->close();
    return {};
  });
  ASSERT_TRUE(ran.ok()) << ran.message();
  EXPECT_TRUE(checked);
  EXPECT_FALSE(std::filesystem::exists("/.flatpak-info"));
}

}  // namespace
}  // namespace zelo::shell::gtk

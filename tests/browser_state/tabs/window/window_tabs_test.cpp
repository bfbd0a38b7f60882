#include "browser_state/tabs/window/window_tabs.h"

#include <gtest/gtest.h>

#include "browser_state/tabs/list/tab_records.h"
#include "records/browser_tab_json.h"
#include "browser_fixture.h"
#include "poison.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::browser {
namespace {

using testing_support::poison;
using zelo::testing::BrowserFixture;

TEST(Splits, ChangesGoToTheOneWindowAsTheSplitOrNull) {
  shell::testing::InMemoryShell shell;
  ASSERT_TRUE(shell.create_window({.label = "main"}).ok());
  ASSERT_TRUE(shell.create_window({.label = "browser-window-2"}).ok());
  emit_split_changed(shell, "browser-window-2",
                     records::TabSplit{"tab-1", "tab-2", records::SplitOrientation::vertical, 30});
  emit_split_changed(shell, "main", std::nullopt);
  emit_split_changed(shell, "browser-window-9", std::nullopt);  // gone: nobody to tell
  using shell::testing::EmittedEvent;
  EXPECT_EQ(shell.events(),
            (std::vector<EmittedEvent>{
                {"browser-window-2", "browser://split-changed",
                 R"({"firstTabId":"tab-1","secondTabId":"tab-2","orientation":"vertical","firstPanePercent":30})"},
                {"main", "browser://split-changed", "null"}}));
}

TEST(WindowLookups, BoundsDefaultToTheAreaBesideTheSidebar) {
  auto state = BrowserState::create();
  auto bounds = browser_bounds(state, "browser-window-4");
  ASSERT_TRUE(bounds.ok());
  EXPECT_EQ(*bounds, (records::ViewBounds{220, 64, 980, 736}));
  (**state.view_bounds->lock())["main"] = {0, 0, 10, 10};
  EXPECT_EQ(browser_bounds(state, "main")->width, 10);
  poison(state.view_bounds);
  EXPECT_EQ(browser_bounds(state, "main").message(), "Browser bounds are unavailable");
}

TEST(WindowLookups, ATabMustBelongToTheWindowAndHaveAWebview) {
  shell::testing::InMemoryShell shell;
  auto main = shell.create_window({.label = "main"});
  ASSERT_TRUE(main.ok());
  auto state = BrowserState::create();
  (*state.tabs->lock())->push_back(new_window_tab("tab-1", "https://a/", true, false, "main"));
  (*state.tabs->lock())->push_back(new_window_tab("tab-2", "https://b/", true, false, "browser-window-2"));

  EXPECT_EQ(ensure_tab_in_window(shell, state, "main", "tab-1").message(), "Website view is unavailable");
  shell::WebviewSettings page;
  page.label = "page-tab-1";
  ASSERT_TRUE((*main)->create_child_webview(page).ok());
  auto found = ensure_tab_in_window(shell, state, "main", "tab-1");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ((*found)->label(), "page-tab-1");

  EXPECT_EQ(ensure_tab_in_window(shell, state, "main", "tab-2").message(),
            "That tab does not belong to this browser window");
  poison(state.tabs);
  EXPECT_EQ(ensure_tab_in_window(shell, state, "main", "tab-1").message(), "Browser state is unavailable");
}

TEST(EmitTabsChanged, SendsEachBrowserWindowItsOwnTabs) {
  BrowserFixture browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-3"}).ok());
  std::vector<records::BrowserTab> tabs = {
      browser::new_window_tab("tab-1", "https://a.test/", true, false, "main"),
      browser::new_window_tab("tab-2", "https://b.test/", true, false, "browser-window-9"),
  };
  browser.shell.clear_events();
  browser::emit_tabs_changed(browser.shell, tabs);
  auto events = browser.shell.events_named("browser://tabs-changed");
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    if (event.target == "main") {
      EXPECT_NE(event.payload_json.find("\"activeTabId\":\"tab-1\""), std::string::npos);
    } else {
      EXPECT_EQ(event.target, "browser-window-3");
      EXPECT_EQ(event.payload_json, R"({"tabs":[],"activeTabId":""})");
    }
  }
}

TEST(EmitTabsChanged, EachPayloadIsTheSnapshotOfThatWindowsRecords) {
  BrowserFixture browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-3"}).ok());
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-4"}).ok());
  auto tab = [](std::string id, std::string window, bool active) {
    auto made = browser::new_window_tab(std::move(id), "https://a.test/\"q\"", active, false, std::move(window));
    made.history.assign(100, std::string(1000, 'h'));  // never part of a payload
    return made;
  };
  std::vector<records::BrowserTab> tabs = {
      tab("tab-1", "main", false),           tab("tab-2", "browser-window-3", true),
      tab("tab-3", "main", true),            tab("tab-4", "browser-window-3", true),
      tab("tab-5", "browser-window-9", true),
  };
  tabs[1].is_private = true;
  tabs[2].title = "Three \u2603";
  browser.shell.clear_events();
  browser::emit_tabs_changed(browser.shell, tabs);
  auto events = browser.shell.events_named("browser://tabs-changed");
  ASSERT_EQ(events.size(), 3u);
  for (const auto& event : events) {
    EXPECT_EQ(event.payload_json, records::serialize_tabs_snapshot(window_tabs_snapshot(tabs, event.target)))
        << event.target;
  }
}

}  // namespace
}  // namespace zelo::browser

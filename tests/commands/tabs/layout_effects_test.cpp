// What the view, split, drag and navigation commands leave on screen: each
// lays the tab webviews out again after its change, and a failed layout is
// its answer while the change stays.

#include <gtest/gtest.h>

#include <string>

#include "tab_fixture.h"

namespace zelo::testing {
namespace {

using shell::LogicalRect;

// main: tab-1 (active) and tab-2, both loaded.
struct ScreenFixture : TabFixture {
  // Both tabs have an address, which matters because a blank active tab is kept off the screen.
  ScreenFixture() {
    put_tab("tab-1", "main", "https://a.test/", true);
    put_tab("tab-2", "main", "https://b.test/");
  }
  LogicalRect placed(const std::string& id) const { return page(id)->bounds(); }
};

// Where a hidden webview is put: far outside the window, but with the same 806 by 706 size as the
// view bounds set below, so hiding moves a page without shrinking it.
constexpr LogicalRect kParked{20000, 20000, 806, 706};

// The steps build on one another in a single browser, so the bounds set first hold for every later
// position.
TEST(CommandLayout, TheWindowIsLaidOutAfterEachChange) {
  ScreenFixture browser;
  EXPECT_EQ(browser.call("main", "set_view_bounds", R"({"x":200,"y":60,"width":806,"height":706})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), (LogicalRect{200, 60, 806, 706}));
  EXPECT_EQ(browser.placed("tab-2"), kParked);

  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":true})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), kParked);
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":false})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), (LogicalRect{200, 60, 806, 706}));

  // The panes share the width left after a gap of 6: 806 - 6 = 800, half of it is 400, and the
  // second pane starts at 200 + 400 + 6 = 606.
  EXPECT_EQ(browser.call("main", "split_tab", R"({"tabId":"tab-2","targetTabId":"tab-1","side":"right"})"),
            ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), (LogicalRect{200, 60, 400, 706}));
  EXPECT_EQ(browser.placed("tab-2"), (LogicalRect{606, 60, 400, 706}));
  // 20 percent of 800 is 160, so the second pane starts at 200 + 160 + 6 = 366 and keeps 640.
  EXPECT_EQ(browser.call("main", "resize_tab_split", R"({"firstPanePercent":20})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), (LogicalRect{200, 60, 160, 706}));
  EXPECT_EQ(browser.placed("tab-2"), (LogicalRect{366, 60, 640, 706}));
  // The panes of a split stay while the settings view covers the window.
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":true})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-2"), (LogicalRect{366, 60, 640, 706}));
  // Settings are still open, so once the split is gone the ordinary rule applies again and both
  // tabs are parked.
  EXPECT_EQ(browser.call("main", "clear_tab_split"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), kParked);
  EXPECT_EQ(browser.placed("tab-2"), kParked);
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":false})"), ok("null"));

  // A blank tab that navigates comes onto the screen.
  browser.change_tab("tab-1", [](records::BrowserTab& tab) { tab.url.clear(); });
  // change_tab edits only the record. Ending a drag that never began is used here to trigger a
  // layout, which then parks the blank tab.
  EXPECT_EQ(browser.call("main", "set_tab_dragging", R"({"dragging":false})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), kParked);
  EXPECT_EQ(browser.call("main", "navigate", R"({"tabId":"tab-1","url":"c.test"})"), ok("null"));
  EXPECT_EQ(browser.placed("tab-1"), (LogicalRect{200, 60, 806, 706}));
}

TEST(CommandLayout, AFailedLayoutIsTheAnswerAndTheChangeStays) {
  // Each block uses a fresh browser, because the poisoned bounds make every later layout in it
  // fail.
  const char* kBoundsUnavailable = "Browser bounds are unavailable";
  {
    ScreenFixture browser;
    poison(browser.state.view_bounds);
    EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":true})"), error(kBoundsUnavailable));
    // The window is in the set despite the error, so a caller must not read the error as "nothing
    // changed".
    EXPECT_EQ(**browser.state.settings_open_windows->lock(), std::set<std::string>{"main"});
  }
  {
    ScreenFixture browser;
    poison(browser.state.view_bounds);
    EXPECT_EQ(browser.call("main", "split_tab", R"({"tabId":"tab-2","targetTabId":"tab-1","side":"left"})"),
              error(kBoundsUnavailable));
    EXPECT_EQ((*browser.state.tab_splits->lock())->count("main"), 1u);
    // The split event goes out before the layout is tried.
    EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://split-changed -> main"});
    // Resizing finds the split that the failed call above stored, and clearing removes it,
    // although both also answer with the layout error.
    EXPECT_EQ(browser.call("main", "resize_tab_split", R"({"firstPanePercent":70})"), error(kBoundsUnavailable));
    EXPECT_EQ((*browser.state.tab_splits->lock())->at("main").first_pane_percent, 70);
    EXPECT_EQ(browser.call("main", "clear_tab_split"), error(kBoundsUnavailable));
    EXPECT_EQ((*browser.state.tab_splits->lock())->count("main"), 0u);
  }
  {
    ScreenFixture browser;
    poison(browser.state.view_bounds);
    EXPECT_EQ(browser.call("main", "set_tab_dragging", R"({"dragging":true,"tabId":"tab-2"})"),
              error(kBoundsUnavailable));
    EXPECT_EQ(**browser.state.drag_window->lock(), "main");
  }
  {
    // navigate: the record changed, the windows were told, the session was
    // saved; the engine is not asked to load.
    ScreenFixture browser;
    poison(browser.state.view_bounds);
    EXPECT_EQ(browser.call("main", "navigate", R"({"tabId":"tab-1","url":"c.test"})"), error(kBoundsUnavailable));
    EXPECT_EQ(browser.tab("tab-1").url, "https://c.test/");
    EXPECT_EQ(browser.event_log(), kTabsChangedEverywhere);
    EXPECT_EQ(browser.saved_session()->tabs.at(0).url, "https://c.test/");
    EXPECT_TRUE(browser.engine_calls("tab-1").empty());
  }
}

}  // namespace
}  // namespace zelo::testing

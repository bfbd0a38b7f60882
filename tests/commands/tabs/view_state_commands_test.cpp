// The window view state commands through the real IPC and command table:
// the tab area's bounds, the settings view over it, and the developer tools
// of the active tab.

#include "commands/tabs/view_state_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "tab_fixture.h"

namespace zelo::testing {
namespace {

using records::ViewBounds;

// The map is read under its lock and the entry is returned as a copy, so the lock is free again
// before the next command runs. A window with no entry gives nullopt, which lets a test tell
// "nothing stored" from bounds that are all zero. The lock result is used without a check, so call
// this only while the mutex is not poisoned.
std::optional<ViewBounds> stored_bounds(TabFixture& browser, const std::string& window) {
  auto bounds = browser.state.view_bounds->lock();
  auto found = (*bounds)->find(window);
  if (found == (*bounds)->end()) return std::nullopt;
  return found->second;
}

// Calls the command function directly because JSON has no way to write infinity or NaN, so those
// cases could not come in through the IPC. The origin only has to be finite and may be negative;
// width and height must also reach 1, so 0.5 by 100 is refused while 1 by 1 is stored.
TEST(SetViewBounds, StoresFiniteBoundsOfAtLeastOnePixel) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    ViewBounds bounds;
    bool accepted;
  } cases[] = {
      {"one by one", {10, 20, 1, 1}, true},
      {"negative origin", {-5.5, -7, 300, 200}, true},
      {"fractional", {0.25, 64.5, 980.75, 736.125}, true},
      {"half a pixel wide", {0, 0, 0.5, 100}, false},
      {"no height", {0, 0, 100, 0}, false},
      {"negative width", {0, 0, -100, 100}, false},
      {"x infinite", {kInf, 0, 100, 100}, false},
      {"y not a number", {0, kNaN, 100, 100}, false},
      {"width infinite", {0, 0, kInf, 100}, false},
      {"height not a number", {0, 0, 100, kNaN}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new fixture for each case, so that nullopt after a refusal proves this call wrote nothing
    // and is not hidden by the bounds of an earlier case.
    TabFixture browser;
    auto stored = commands::set_view_bounds(browser.shell, browser.state, "main", c.bounds);
    if (c.accepted) {
      EXPECT_TRUE(stored.ok()) << stored.message();
      EXPECT_EQ(stored_bounds(browser, "main"), c.bounds);
    } else {
      EXPECT_EQ(stored.message(), "Invalid website view bounds");
      EXPECT_EQ(stored_bounds(browser, "main"), std::nullopt);
    }
    // Accepted or refused, bounds are passing layout state: the call sends no event and saves no
    // session.
    EXPECT_TRUE(browser.event_log().empty());
    EXPECT_FALSE(browser.saved_session().has_value());
  }
}

// The label of the calling window is the key, and a later call replaces the earlier entry whole.
// The second call from main turns 1,2,300,400 into -10,64,980,736 and leaves the entry of
// browser-window-2 alone.
TEST(SetViewBounds, EachWindowKeepsItsOwnLatestBounds) {
  TabFixture browser;
  EXPECT_EQ(browser.call("main", "set_view_bounds", R"({"x":1,"y":2,"width":300,"height":400})"), ok("null"));
  EXPECT_EQ(browser.call("browser-window-2", "set_view_bounds", R"({"x":5,"y":6,"width":7,"height":8})"),
            ok("null"));
  EXPECT_EQ(browser.call("main", "set_view_bounds", R"({"x":-10,"y":64,"width":980,"height":736})"), ok("null"));
  EXPECT_EQ(stored_bounds(browser, "main"), (ViewBounds{-10, 64, 980, 736}));
  EXPECT_EQ(stored_bounds(browser, "browser-window-2"), (ViewBounds{5, 6, 7, 8}));
  // With height left out, the call fails over its arguments, and the error names the missing key.
  EXPECT_EQ(browser.call("main", "set_view_bounds", R"({"x":1,"y":2,"width":3})"),
            error("invalid args `height` for command `set_view_bounds`: command set_view_bounds missing "
                  "required key height"));
  EXPECT_TRUE(browser.event_log().empty());
}

TEST(SetSettingsOpen, AddsAndRemovesOnlyTheCallingWindow) {
  TabFixture browser;
  // The plain auto return type makes this a copy of the set, taken while the lock is held and
  // released on return; a reference would outlive the lock.
  auto open_windows = [&] { return **browser.state.settings_open_windows->lock(); };
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":true})"), ok("null"));
  // Opening twice leaves one entry, since the windows are kept in a set. One close is therefore
  // enough to remove main again.
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":true})"), ok("null"));
  EXPECT_EQ(browser.call("browser-window-2", "set_settings_open", R"({"open":true})"), ok("null"));
  EXPECT_EQ(open_windows(), (std::set<std::string>{"browser-window-2", "main"}));
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":false})"), ok("null"));
  EXPECT_EQ(open_windows(), (std::set<std::string>{"browser-window-2"}));
  // Closing a window that is not in the set is accepted and changes nothing.
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":false})"), ok("null"));
  EXPECT_EQ(open_windows(), (std::set<std::string>{"browser-window-2"}));
  EXPECT_TRUE(browser.event_log().empty());
  EXPECT_FALSE(browser.saved_session().has_value());
}

TEST(ToggleDevtools, OpensThenClosesTheActiveTabsTools) {
  TabFixture browser;
  browser.put_tab("tab-1", "main", "https://a.test/");
  browser.put_tab("tab-2", "main", "https://b.test/", true);
  // Active in another window, so a command that looked for any active tab, not that of the calling
  // window, could open the wrong tools. The inactive tab-1 guards the other side, a choice by
  // window alone.
  browser.put_tab("tab-3", "browser-window-2", "https://c.test/", true);
  EXPECT_EQ(browser.call("main", "toggle_devtools"), ok("null"));
  EXPECT_TRUE(browser.page("tab-2")->is_devtools_open());
  EXPECT_FALSE(browser.page("tab-1")->is_devtools_open());
  EXPECT_FALSE(browser.page("tab-3")->is_devtools_open());
  // The same call closes the tools again: which way it goes depends on whether they are open on
  // the page at that moment.
  EXPECT_EQ(browser.call("main", "toggle_devtools"), ok("null"));
  EXPECT_FALSE(browser.page("tab-2")->is_devtools_open());
  EXPECT_TRUE(browser.event_log().empty());
}

// Two different errors are told apart here: first main has only an inactive tab, then its tab is
// active but the page behind it has been closed. The active tab of the other window must not stand
// in for it in either case.
TEST(ToggleDevtools, NeedsAnActiveTabWithAPage) {
  TabFixture browser;
  browser.put_tab("tab-1", "main", "https://a.test/");
  browser.put_tab("tab-3", "browser-window-2", "https://c.test/", true);
  EXPECT_EQ(browser.call("main", "toggle_devtools"), error("The browser window has no active tab"));
  // Sets the flag straight in the tab record, so the next call gets past the check for an active
  // tab and reaches the one for a page.
  browser.change_tab("tab-1", [](records::BrowserTab& tab) { tab.active = true; });
  ASSERT_TRUE(browser.page("tab-1")->close().ok());
  EXPECT_EQ(browser.call("main", "toggle_devtools"), error("The active tab has no page to inspect"));
  EXPECT_FALSE(browser.page("tab-3")->is_devtools_open());
}

TEST(ViewStateCommands, RefusedCallersAndUnusableLocksChangeNothing) {
  TabFixture browser;
  browser.put_tab("tab-1", "main", "https://a.test/", true);
  const ViewBounds bounds{1, 2, 3, 4};
  // Direct calls bypass the IPC, so these refusals come from the label check inside each command.
  // The labels are near misses as well as a page: "browser-window" lacks the suffix of a real
  // window label, and "address-suggestions-main" merely ends in main.
  for (const char* caller : {"page-tab-1", "browser-window", "address-suggestions-main", ""}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(commands::set_view_bounds(browser.shell, browser.state, caller, bounds).message(),
              "View bounds are only available to the trusted browser UI");
    EXPECT_EQ(commands::set_settings_open(browser.shell, browser.state, caller, true).message(),
              "Settings are only available to the trusted browser UI");
    EXPECT_EQ(commands::toggle_devtools(browser.shell, browser.state, caller).message(),
              "Developer tools are only available to browser windows");
  }
  // These reads have to come before the poisoning below, as they use the lock results unchecked.
  EXPECT_TRUE((*browser.state.view_bounds->lock())->empty());
  EXPECT_TRUE((*browser.state.settings_open_windows->lock())->empty());
  EXPECT_FALSE(browser.page("tab-1")->is_devtools_open());

  // Each lock is poisoned just before the command that needs it, and stays so afterwards. The
  // distinct messages show that a command fails on its own lock, and that the failure comes back
  // as an error to the caller.
  poison(browser.state.view_bounds);
  EXPECT_EQ(browser.call("main", "set_view_bounds", R"({"x":1,"y":2,"width":3,"height":4})"),
            error("Browser bounds are unavailable"));
  poison(browser.state.settings_open_windows);
  EXPECT_EQ(browser.call("main", "set_settings_open", R"({"open":true})"), error("Browser state unavailable"));
  poison(browser.state.tabs);
  EXPECT_EQ(browser.call("main", "toggle_devtools"), error("Browser state is unavailable"));
  EXPECT_FALSE(browser.page("tab-1")->is_devtools_open());
}

}  // namespace
}  // namespace zelo::testing

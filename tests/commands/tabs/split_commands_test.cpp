// The split view commands through the real IPC and command table: what is
// stored, what "browser://split-changed" carries and to whom, and every
// refusal.

#include "commands/tabs/split_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "tab_fixture.h"

namespace zelo::testing {
namespace {

using records::SplitOrientation;
using records::TabSplit;

// main: tab-1 (active), tab-2, tab-4 and tab-5 (both blank); browser-window-2: tab-3.
struct SplitFixture : TabFixture {
  // Each tab has its part in the refusals: tab-3 is the foreign tab, tab-4 and tab-5 together are
  // the pair without a loaded page. The order counts as well, since the GetSplitTabs test erases
  // the first list entry and needs it to be tab-1 or tab-2.
  SplitFixture() {
    put_tab("tab-1", "main", "https://a.test/", true);
    put_tab("tab-2", "main", "https://b.test/");
    put_tab("tab-3", "browser-window-2", "https://c.test/", true);
    put_tab("tab-4", "main", "");
    put_tab("tab-5", "main", "");
  }

  // Returns a copy, so the lock is released before the test issues its next command. No entry for
  // the window comes back as nullopt. It needs a usable tab_splits lock; the test that poisons
  // that lock checks answers and events only.
  std::optional<TabSplit> stored(const std::string& window) {
    auto splits = state.tab_splits->lock();
    auto found = (*splits)->find(window);
    if (found == (*splits)->end()) return std::nullopt;
    return found->second;
  }
  // Writes straight into the map, past the command's checks and without an event. Tests use it to
  // set up splits that name tabs the window lacks, such as tab-8, and to start with an empty event
  // log.
  void store(const std::string& window, TabSplit split) { (**state.tab_splits->lock())[window] = split; }

  // The arguments are pasted into the JSON text unescaped, so they must not contain quotes or
  // backslashes.
  shell::testing::CallOutcome split(const std::string& tab, const std::string& target, const std::string& side,
                                    const std::string& caller = "main") {
    return call(caller, "split_tab",
                R"({"tabId":")" + tab + R"(","targetTabId":")" + target + R"(","side":")" + side + R"("})");
  }
};

// Builds the exact text that event payloads and get_split_tabs answers are compared with, so key
// order and the absence of spaces matter.
std::string split_json(const std::string& first, const std::string& second, const char* orientation, int percent) {
  return R"({"firstTabId":")" + first + R"(","secondTabId":")" + second + R"(","orientation":")" + orientation +
         R"(","firstPanePercent":)" + std::to_string(percent) + "}";
}

// The side describes tabId, not the target: left and top make it the first pane, right and bottom
// the second. For example, tab-1 at the right of tab-2 is stored as first tab-2, second tab-1,
// horizontal. A new split starts at 50 percent.
TEST(SplitTab, TheSideNamesWhereTheTabGoesBesideItsTarget) {
  struct Case {
    const char* side;
    TabSplit expected;
    const char* orientation;
  } cases[] = {
      {"left", {"tab-1", "tab-2", SplitOrientation::horizontal, 50}, "horizontal"},
      {"right", {"tab-2", "tab-1", SplitOrientation::horizontal, 50}, "horizontal"},
      {"top", {"tab-1", "tab-2", SplitOrientation::vertical, 50}, "vertical"},
      {"bottom", {"tab-2", "tab-1", SplitOrientation::vertical, 50}, "vertical"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.side);
    // A fresh browser for each side, so no case sees the split or the events of the one before.
    SplitFixture browser;
    // This is a copy of the whole list; the temporary lock ends with the statement, before the
    // command runs.
    const auto tabs_before = **browser.state.tabs->lock();
    EXPECT_EQ(browser.split("tab-1", "tab-2", c.side), ok("null"));
    EXPECT_EQ(browser.stored("main"), c.expected);
    // The whole log is compared, so a second event, or one sent to browser-window-2, would fail
    // here.
    EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://split-changed -> main"});
    EXPECT_EQ(browser.payloads("browser://split-changed"),
              std::vector<std::string>{split_json(c.expected.first_tab_id, c.expected.second_tab_id,
                                                  c.orientation, 50)});
    // A split changes neither the tab list nor which tab is active, and is not saved.
    EXPECT_EQ(**browser.state.tabs->lock(), tabs_before);
    EXPECT_FALSE(browser.saved_session().has_value());
    // Splits are keyed by window label, so the other window must have no entry.
    EXPECT_EQ(browser.stored("browser-window-2"), std::nullopt);
  }
}

// The rows pin which refusal wins. With tab-3 and tab-9 both ids are wrong and the target's
// sentence is given, so the target is checked before the tab. Putting tab-1 beside itself is
// answered with the loaded page sentence, although tab-1 has a URL.
TEST(SplitTab, RefusalsChangeNothingAndSendNothing) {
  struct Case {
    const char* what;
    // Each row passes main here; callers that are refused for their label have their own test,
    // which calls the commands directly.
    const char* caller;
    const char* tab;
    const char* target;
    const char* side;
    // The full error text, compared exactly: rewording a refusal in the command breaks its row.
    const char* sentence;
  } cases[] = {
      {"a side in another case", "main", "tab-1", "tab-2", "Left", "Invalid split target"},
      {"a side that is not one of the four", "main", "tab-1", "tab-2", "centre", "Invalid split target"},
      {"an empty side", "main", "tab-1", "tab-2", "", "Invalid split target"},
      {"a target that names no tab", "main", "tab-1", "tab-9", "left",
       "The split target does not belong to this browser window"},
      {"a target in another window", "main", "tab-1", "tab-3", "left",
       "The split target does not belong to this browser window"},
      {"both ids wrong: the target is looked at first", "main", "tab-3", "tab-9", "left",
       "The split target does not belong to this browser window"},
      {"a tab in another window", "main", "tab-3", "tab-1", "right", "Choose a different tab in this window"},
      {"a tab that names no tab", "main", "tab-9", "tab-1", "right", "Choose a different tab in this window"},
      {"the tab beside itself", "main", "tab-1", "tab-1", "left", "A split requires at least one loaded page"},
      {"two blank tabs", "main", "tab-4", "tab-5", "top", "A split requires at least one loaded page"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    SplitFixture browser;
    EXPECT_EQ(browser.split(c.tab, c.target, c.side, c.caller), error(c.sentence));
    EXPECT_EQ(browser.stored("main"), std::nullopt);
    EXPECT_TRUE(browser.event_log().empty());
  }
}

// Walks one window through split, resize and a second split. tab-4 and tab-5 are blank, but each
// is paired with a loaded tab, which is all the check asks for.
TEST(SplitTab, OneLoadedPageIsEnoughAndANewSplitReplacesTheOld) {
  SplitFixture browser;
  EXPECT_EQ(browser.split("tab-4", "tab-1", "right"), ok("null"));
  EXPECT_EQ(browser.stored("main"), (TabSplit{"tab-1", "tab-4", SplitOrientation::horizontal, 50}));
  // Moving the divider off 50 makes the next step meaningful: the replacing split must come back
  // at 50, not inherit 70.
  EXPECT_EQ(browser.call("main", "resize_tab_split", R"({"firstPanePercent":70})"), ok("null"));
  EXPECT_EQ(browser.split("tab-2", "tab-5", "bottom"), ok("null"));
  EXPECT_EQ(browser.stored("main"), (TabSplit{"tab-5", "tab-2", SplitOrientation::vertical, 50}));
  // One payload for each change, in order, each describing the state just stored.
  EXPECT_EQ(browser.payloads("browser://split-changed"),
            (std::vector<std::string>{split_json("tab-1", "tab-4", "horizontal", 50),
                                      split_json("tab-1", "tab-4", "horizontal", 70),
                                      split_json("tab-5", "tab-2", "vertical", 50)}));
  // The other window still has no split and gets null as a successful answer, not an error.
  EXPECT_EQ(browser.call("browser-window-2", "get_split_tabs"), ok("null"));
}

// Both limits are inclusive: 20 and 80 pass, 19 and 81 do not. 0 and 255 are the ends of a byte,
// so they get through argument reading and are refused by the command's own range check.
TEST(ResizeTabSplit, MovesTheDividerWithinTwentyToEightyPercent) {
  struct Case {
    // Text, because it is pasted into the JSON as a number; accepted rows parse it back for the
    // comparison.
    const char* percent;
    bool accepted;
    const char* sentence;
  } cases[] = {
      {"20", true, ""},
      {"80", true, ""},
      {"55", true, ""},
      {"19", false, "Invalid split divider position"},
      {"81", false, "Invalid split divider position"},
      {"0", false, "Invalid split divider position"},
      {"255", false, "Invalid split divider position"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.percent);
    SplitFixture browser;
    // The unusual order and orientation are deliberate inputs: a resize that rebuilt the split
    // instead of changing only the percentage would show up in the comparison.
    browser.store("main", {"tab-2", "tab-1", SplitOrientation::vertical, 50});
    auto outcome =
        browser.call("main", "resize_tab_split", std::string(R"({"firstPanePercent":)") + c.percent + "}");
    if (c.accepted) {
      EXPECT_EQ(outcome, ok("null"));
      const int percent = std::stoi(c.percent);
      EXPECT_EQ(browser.stored("main"),
                (TabSplit{"tab-2", "tab-1", SplitOrientation::vertical, static_cast<std::uint8_t>(percent)}));
      EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://split-changed -> main"});
      EXPECT_EQ(browser.payloads("browser://split-changed"),
                std::vector<std::string>{split_json("tab-2", "tab-1", "vertical", percent)});
    } else {
      EXPECT_EQ(outcome, error(c.sentence));
      // A refused resize leaves the stored 50 alone. Dereferencing is fine because the split was
      // stored above.
      EXPECT_EQ(browser.stored("main")->first_pane_percent, 50);
      EXPECT_TRUE(browser.event_log().empty());
    }
  }
}

// These values fail while the arguments are read, before the range check. 50.5 and the string "50"
// would lie between 20 and 80, so it is their type that is refused.
TEST(ResizeTabSplit, TheCommandLayerRefusesWhatIsNotAByte) {
  for (const char* percent : {"300", "-1", "50.5", "\"50\"", "null"}) {
    SCOPED_TRACE(percent);
    SplitFixture browser;
    browser.store("main", {"tab-1", "tab-2", SplitOrientation::horizontal, 50});
    auto outcome = browser.call("main", "resize_tab_split", std::string(R"({"firstPanePercent":)") + percent + "}");
    EXPECT_FALSE(outcome.ok);
    // Only the start of the message is pinned; the rest depends on the value and is printed if the
    // check fails.
    EXPECT_TRUE(outcome.body.starts_with("invalid args `firstPanePercent` for command `resize_tab_split`: "))
        << outcome.body;
    EXPECT_EQ(browser.stored("main")->first_pane_percent, 50);
    EXPECT_TRUE(browser.event_log().empty());
  }
}

// First no window has a split, then only browser-window-2 has one; main is refused both times,
// since a resize looks at the caller's own entry.
TEST(ResizeTabSplit, NeedsASplitButDoesNotCheckItsTabs) {
  SplitFixture browser;
  EXPECT_EQ(browser.call("main", "resize_tab_split", R"({"firstPanePercent":40})"),
            error("There is no active split"));
  browser.store("browser-window-2", {"tab-3", "tab-8", SplitOrientation::horizontal, 50});
  EXPECT_EQ(browser.call("main", "resize_tab_split", R"({"firstPanePercent":40})"),
            error("There is no active split"));
  // This check has to precede the next call, because a successful resize sends an event.
  EXPECT_TRUE(browser.event_log().empty());
  // tab-8 is in no window, yet the resize succeeds: whether the tabs still exist is left to
  // get_split_tabs.
  EXPECT_EQ(browser.call("browser-window-2", "resize_tab_split", R"({"firstPanePercent":40})"), ok("null"));
  EXPECT_EQ(browser.stored("browser-window-2")->first_pane_percent, 40);
}

// The second clear finds nothing to remove and still succeeds and sends its event, so clearing can
// be repeated. The split of browser-window-2 must survive both.
TEST(ClearTabSplit, EndsTheSplitAndAlwaysTellsTheWindow) {
  SplitFixture browser;
  browser.store("main", {"tab-1", "tab-2", SplitOrientation::horizontal, 30});
  browser.store("browser-window-2", {"tab-3", "tab-9", SplitOrientation::horizontal, 50});
  EXPECT_EQ(browser.call("main", "clear_tab_split"), ok("null"));
  EXPECT_EQ(browser.call("main", "clear_tab_split"), ok("null"));
  EXPECT_EQ(browser.stored("main"), std::nullopt);
  EXPECT_TRUE(browser.stored("browser-window-2").has_value());
  EXPECT_EQ(browser.event_log(),
            (std::vector<std::string>{"browser://split-changed -> main", "browser://split-changed -> main"}));
  EXPECT_EQ(browser.payloads("browser://split-changed"), (std::vector<std::string>{"null", "null"}));
}

// Reading filters but does not clean up: when a tab of the split is missing from the window the
// answer is null, while the stored entry stays as it was.
TEST(GetSplitTabs, AnswersTheSplitWhileBothItsTabsAreInTheWindow) {
  SplitFixture browser;
  EXPECT_EQ(browser.call("main", "get_split_tabs"), ok("null"));
  browser.store("main", {"tab-2", "tab-1", SplitOrientation::vertical, 65});
  EXPECT_EQ(browser.call("main", "get_split_tabs"), ok(split_json("tab-2", "tab-1", "vertical", 65)));

  // One of its tabs moved to another window: null, and the split stays stored.
  browser.change_tab("tab-2", [](records::BrowserTab& tab) { tab.window_label = "browser-window-2"; });
  EXPECT_EQ(browser.call("main", "get_split_tabs"), ok("null"));
  EXPECT_TRUE(browser.stored("main").has_value());
  // Or was closed.
  browser.change_tab("tab-2", [](records::BrowserTab& tab) { tab.window_label = "main"; });
  {
    // The inner scope releases the list before the next call, which has to lock it too.
    auto tabs = browser.state.tabs->lock();
    (*tabs)->erase((*tabs)->begin());
  }
  EXPECT_EQ(browser.call("main", "get_split_tabs"), ok("null"));
  EXPECT_TRUE(browser.stored("main").has_value());
  EXPECT_TRUE(browser.event_log().empty());

  // Without the tab list the split cannot be vouched for.
  SplitFixture poisoned;
  // The split is stored first and only the tab list is poisoned, so the null comes from the
  // unreadable list. A poisoned tab_splits gives an error instead, as the last test shows.
  poisoned.store("main", {"tab-2", "tab-1", SplitOrientation::vertical, 65});
  poison(poisoned.state.tabs);
  EXPECT_EQ(poisoned.call("main", "get_split_tabs"), ok("null"));
}

// Calls the command functions directly, so that their own caller check is what answers. The other
// arguments are valid, which leaves the label as the only ground for refusal. split_tab and
// resize_tab_split reuse their argument sentences for this.
TEST(SplitCommands, RefusedCallersGetTheirCommandsSentence) {
  SplitFixture browser;
  browser.store("main", {"tab-1", "tab-2", SplitOrientation::horizontal, 50});
  // "browser-window" lacks the dash and suffix of a real window label such as browser-window-2.
  for (const char* caller : {"page-tab-1", "browser-window", "address-suggestions-main", ""}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(commands::split_tab(browser.shell, browser.state, caller, "tab-1", "tab-2", "left").message(),
              "Invalid split target");
    EXPECT_EQ(commands::resize_tab_split(browser.shell, browser.state, caller, 50).message(),
              "Invalid split divider position");
    EXPECT_EQ(commands::get_split_tabs(browser.state, caller).message(),
              "Split layout is only available to browser windows");
    EXPECT_EQ(commands::clear_tab_split(browser.shell, browser.state, caller).message(),
              "Split layout is only available to browser windows");
  }
  EXPECT_EQ(browser.stored("main"), (TabSplit{"tab-1", "tab-2", SplitOrientation::horizontal, 50}));
  EXPECT_TRUE(browser.event_log().empty());
}

// Each block poisons one lock in a browser of its own, so the answer can be traced to that lock.
TEST(SplitCommands, UnusableLocksAreReportedAsBrowserState) {
  {
    SplitFixture browser;
    poison(browser.state.tab_splits);
    EXPECT_EQ(browser.split("tab-1", "tab-2", "left"), error("Browser state is unavailable"));
    EXPECT_EQ(browser.call("main", "get_split_tabs"), error("Browser state is unavailable"));
    EXPECT_EQ(browser.call("main", "resize_tab_split", R"({"firstPanePercent":40})"),
              error("Browser state is unavailable"));
    EXPECT_EQ(browser.call("main", "clear_tab_split"), error("Browser state is unavailable"));
    EXPECT_TRUE(browser.event_log().empty());
  }
  {
    SplitFixture browser;
    poison(browser.state.tabs);
    EXPECT_EQ(browser.split("tab-1", "tab-2", "left"), error("Browser state is unavailable"));
    // split_tab needs the tab list to check both ids, so without it nothing may be stored.
    EXPECT_EQ(browser.stored("main"), std::nullopt);
  }
}

}  // namespace
}  // namespace zelo::testing

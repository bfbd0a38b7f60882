// The tab drag record through the real IPC and command table.

#include "commands/tabs/drag_commands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "tab_fixture.h"

namespace zelo::testing {
namespace {

// The three drag members of the browser state as one value, so a test can compare the whole record
// at once and notice a member that was left behind.
struct Drag {
  std::optional<std::string> window;
  std::optional<std::string> tab;
  std::optional<std::string> target;
  friend bool operator==(const Drag&, const Drag&) = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it in failure messages; an unset
// member prints as "-".
void PrintTo(const Drag& drag, std::ostream* out) {
  auto text = [](const std::optional<std::string>& value) { return value ? *value : std::string("-"); };
  *out << "{window " << text(drag.window) << ", tab " << text(drag.tab) << ", target " << text(drag.target) << "}";
}

// main: tab-1, tab-2 (active); browser-window-2: tab-3 (active).
struct DragFixture : TabFixture {
  // Each window has an active tab, which a drag without a target falls back to. In main that is
  // tab-2, so tab-1 can be dragged with a target other than itself.
  DragFixture() {
    put_tab("tab-1", "main", "https://a.test/");
    put_tab("tab-2", "main", "https://b.test/", true);
    put_tab("tab-3", "browser-window-2", "https://c.test/", true);
  }
  Drag drag() {
    return {**state.drag_window->lock(), **state.drag_tab_id->lock(), **state.drag_target_tab_id->lock()};
  }
  void set_drag(const Drag& drag) {
    **state.drag_window->lock() = drag.window;
    **state.drag_tab_id->lock() = drag.tab;
    **state.drag_target_tab_id->lock() = drag.target;
  }
};

// Belongs to the second window, so a call from main that writes any window label, or clears the
// record, shows up in a comparison.
const Drag kEarlierDrag{"browser-window-2", "tab-3", "tab-3"};

// A missing targetTabId is filled with the caller's active tab: dragging tab-1 in main records
// tab-2 as the target. A missing or null tabId is stored as unset rather than refused, which is
// how a folder drag is recorded.
TEST(SetTabDragging, AStartRecordsTheDragOfTheCallingWindow) {
  struct Case {
    const char* what;
    const char* caller;
    const char* arguments;
    Drag expected;
  } cases[] = {
      {"a tab onto another", "main", R"({"dragging":true,"tabId":"tab-1","targetTabId":"tab-2","dragType":"tab"})",
       {"main", "tab-1", "tab-2"}},
      {"without a target the active tab is the target", "main", R"({"dragging":true,"tabId":"tab-1"})",
       {"main", "tab-1", "tab-2"}},
      {"a folder: no tab, only the target is checked", "main",
       R"({"dragging":true,"tabId":null,"targetTabId":"tab-1","dragType":"folder"})", {"main", std::nullopt, "tab-1"}},
      {"a folder onto the active tab", "main", R"({"dragging":true,"dragType":"folder"})",
       {"main", std::nullopt, "tab-2"}},
      {"the dragged tab may be the target", "main", R"({"dragging":true,"tabId":"tab-2"})", {"main", "tab-2", "tab-2"}},
      {"a drag in another window replaces the record", "browser-window-2",
       R"({"dragging":true,"tabId":"tab-3","cancelled":false})", {"browser-window-2", "tab-3", "tab-3"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DragFixture browser;
    // This seed equals none of the expected records, so a start that wrote nothing would fail in
    // every row. Its set tab id also shows that a folder drag clears the old one.
    browser.set_drag({"main", "tab-1", "tab-1"});
    EXPECT_EQ(browser.call(c.caller, "set_tab_dragging", c.arguments), ok("null"));
    EXPECT_EQ(browser.drag(), c.expected);
    // A drag is passing state: starting one neither notifies the windows nor writes the session
    // file.
    EXPECT_TRUE(browser.event_log().empty());
    EXPECT_FALSE(browser.saved_session().has_value());
  }
}

// An end does not look at the ids it is given: tab-77 and tab-88 do not exist and the call still
// succeeds.
TEST(SetTabDragging, AnEndClearsTheRecordWhateverItNames) {
  for (const char* arguments :
       {R"({"dragging":false})", R"({"dragging":false,"tabId":"tab-77","targetTabId":"tab-88","cancelled":true})",
        R"({"dragging":false,"tabId":null,"dragType":"folder","cancelled":false})"}) {
    SCOPED_TRACE(arguments);
    DragFixture browser;
    // The seeded drag belongs to browser-window-2, yet an end from main clears it, so the record
    // is not tied to the window that started it.
    browser.set_drag(kEarlierDrag);
    EXPECT_EQ(browser.call("main", "set_tab_dragging", arguments), ok("null"));
    EXPECT_EQ(browser.drag(), Drag{});
  }
}

// The target is settled before the dragged tab is checked, so with both wrong (tab-9 onto tab-3)
// the answer is about the target. An empty tabId counts as an id that names no tab, unlike a null
// one.
TEST(SetTabDragging, RefusalsLeaveTheRecordAsItWas) {
  struct Case {
    const char* what;
    const char* arguments;
    bool clear_active;
    const char* sentence;
  } cases[] = {
      {"no target and no active tab", R"({"dragging":true,"tabId":"tab-1"})", true,
       "The browser window has no active tab"},
      {"a target in another window", R"({"dragging":true,"tabId":"tab-1","targetTabId":"tab-3"})", false,
       "The tab drag target does not belong to this browser window"},
      {"a target in another window wins over a wrong tab", R"({"dragging":true,"tabId":"tab-9","targetTabId":"tab-3"})",
       false, "The tab drag target does not belong to this browser window"},
      {"a target that names no tab", R"({"dragging":true,"targetTabId":"tab-9"})", false,
       "The tab drag target does not belong to this browser window"},
      {"a dragged tab of another window", R"({"dragging":true,"tabId":"tab-3","targetTabId":"tab-1"})", false,
       "The dragged tab does not belong to this browser window"},
      {"a dragged tab that names no tab", R"({"dragging":true,"tabId":""})", false,
       "The dragged tab does not belong to this browser window"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    DragFixture browser;
    // tab-2 is the only active tab in main, so this leaves the window without a default target.
    if (c.clear_active) browser.change_tab("tab-2", [](records::BrowserTab& tab) { tab.active = false; });
    browser.set_drag(kEarlierDrag);
    EXPECT_EQ(browser.call("main", "set_tab_dragging", c.arguments), error(c.sentence));
    // All checks must come before the first write, otherwise a refusal would leave a half-changed
    // record.
    EXPECT_EQ(browser.drag(), kEarlierDrag);
  }
}

TEST(SetTabDragging, OnlyBrowserWindowsMayDragAndArgumentsAreTyped) {
  DragFixture browser;
  browser.set_drag(kEarlierDrag);
  for (const char* caller : {"page-tab-1", "browser-window", "address-suggestions-main", ""}) {
    SCOPED_TRACE(caller);
    // Calls the function directly, so its own caller check is what answers. Even an end, which
    // needs no valid tab, is refused.
    EXPECT_EQ(commands::set_tab_dragging(browser.shell, browser.state, caller, false, std::nullopt, std::nullopt)
                  .message(),
              "Tab drag layout is only available to browser windows");
  }
  EXPECT_EQ(browser.drag(), kEarlierDrag);
  // The rows are a missing dragging flag and wrongly typed values. dragType and cancelled are
  // type-checked even when dragging is false.
  for (const char* arguments : {R"({"tabId":"tab-1"})", R"({"dragging":"yes"})", R"({"dragging":true,"tabId":3})",
                                R"({"dragging":false,"dragType":1})", R"({"dragging":false,"cancelled":"no"})"}) {
    SCOPED_TRACE(arguments);
    auto refused = browser.call("main", "set_tab_dragging", arguments);
    EXPECT_FALSE(refused.ok);
    EXPECT_TRUE(refused.body.starts_with("invalid args `")) << refused.body;
  }
  EXPECT_EQ(browser.drag(), kEarlierDrag);
}

TEST(SetTabDragging, AnUnusableMemberStopsThereAndEarlierMembersKeepTheirValues) {
  DragFixture browser;
  browser.set_drag(kEarlierDrag);
  poison(browser.state.drag_target_tab_id);
  // The arguments are valid and the target defaults to tab-2, so the failure comes from the writes
  // themselves. They run in the order tab, target, window, and nothing is rolled back.
  EXPECT_EQ(browser.call("main", "set_tab_dragging", R"({"dragging":true,"tabId":"tab-1"})"),
            error("Browser state is unavailable"));
  EXPECT_EQ(**browser.state.drag_tab_id->lock(), "tab-1");  // set before the failing member
  EXPECT_EQ(**browser.state.drag_window->lock(), "browser-window-2");  // set after it: untouched

  DragFixture no_tabs;
  // With no target given, the command needs the tab list to find the active tab, so an unusable
  // list is an error here.
  poison(no_tabs.state.tabs);
  EXPECT_EQ(no_tabs.call("main", "set_tab_dragging", R"({"dragging":true})"), error("Browser state is unavailable"));
}

}  // namespace
}  // namespace zelo::testing

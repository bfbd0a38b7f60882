/*
 * Feeds window events from an in-memory shell to the handlers under test, and checks the menu
 * marks, the stored tab positions and what becomes of the tabs of a closed window. The fixture's
 * listener connects the shell to the handlers, and pump() delivers the events, so a test acts,
 * pumps and then looks. Tabs exist only as records in the state, without webviews.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/window_events.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::app {
namespace {

using shell::MenuItem;

MenuItem check(std::string id) {
  return MenuItem{.kind = MenuItem::Kind::kCheck, .id = std::move(id), .text = "x"};
}

class WindowEventsTest : public testing::Test {
 protected:
  WindowEventsTest() {
    // The listener is added before the windows are made, so it sees their events from the start.
    // The first handler gets the events of every window. The second gets only labels that start
    // with "browser-window-", which is why closing main leaves its tabs in place. It receives
    // focus events too and has to pick out the destruction itself.
    shell_.add_window_listener([this](const shell::WindowEvent& event) {
      on_window_event(shell_, positions_, event);
      if (event.label.starts_with("browser-window-")) {
        on_browser_window_destroyed(shell_, state_, event.label, event);
      }
    });
    // The nesting matters: checked() reads the four items as the children of the first child of
    // the first menu.
    MenuItem tabs_position{.kind = MenuItem::Kind::kSubmenu, .id = "tab-position-menu",
                           .text = "Tabs Position",
                           .children = {check("tab-position-left"), check("tab-position-right"),
                                        check("tab-position-top"), check("tab-position-bottom")}};
    MenuItem view{.kind = MenuItem::Kind::kSubmenu, .id = "view-menu", .text = "View",
                  .children = {tabs_position}};
    EXPECT_TRUE(shell_.set_menu_bar({view}).ok());
    for (std::string label : {"main", "browser-window-2", "browser-window-3"}) {
      EXPECT_TRUE(shell_.create_window({.label = label, .title = "Zelo"}).ok());
    }
    // Delivers what creating the windows queued, so those events do not mix with the ones a test
    // causes.
    shell_.pump();
  }

  // Collects every marked item instead of stopping at the first, so a mark left over from the
  // previous window shows up as a second entry.
  std::vector<std::string> checked() const {
    std::vector<std::string> out;
    const std::vector<MenuItem> bar = shell_.menu_bar();
    for (const MenuItem& item : bar[0].children[0].children) {
      if (item.checked) out.push_back(item.id);
    }
    return out;
  }

  void add_tab(std::string id, std::string window, bool is_private = false) {
    (*state_.tabs->lock())->push_back(
        browser::new_window_tab(id, "https://" + id + ".test/", false, is_private, window));
  }

  shell::testing::InMemoryShell shell_;
  browser::BrowserState state_ = browser::BrowserState::create();
  menu::TabPositionMenuState positions_;
};

TEST_F(WindowEventsTest, FocusSetsTheMarksFromTheWindowsPosition) {
  ASSERT_TRUE(positions_.store("browser-window-2", "bottom").ok());
  shell_.focus_window("browser-window-2");
  shell_.pump();
  EXPECT_EQ(checked(), std::vector<std::string>{"tab-position-bottom"});
  // No position was stored for main, so the marks move to the default, left.
  shell_.focus_window("main");
  shell_.pump();
  EXPECT_EQ(checked(), std::vector<std::string>{"tab-position-left"});
}

TEST_F(WindowEventsTest, DestroyedWindowLosesItsPosition) {
  ASSERT_TRUE(positions_.store("main", "top").ok());
  ASSERT_TRUE(shell_.window("main")->close().ok());
  shell_.pump();
  // Asking for a label with no stored position gives left, so the value "top" must have been
  // removed.
  EXPECT_EQ(positions_.position_for("main"), "left");
}

// The tabs of the closed window go in front of the older entry and keep their own order: tab-4 and
// tab-6, then tab-0. The private tab-5 vanishes without a record, and tab-1 stays because it
// belongs to main. The split of the closed window goes as well.
TEST_F(WindowEventsTest, ClosedFurtherWindowHandsItsTabsToRecentlyClosed) {
  add_tab("tab-1", "main");
  add_tab("tab-4", "browser-window-2");
  add_tab("tab-5", "browser-window-2", true);
  add_tab("tab-6", "browser-window-2");
  (*state_.recently_closed->lock())->push_back({"tab-0", "https://x.test/", "X", 1.0});
  (*state_.tab_splits->lock())->emplace("browser-window-2", records::TabSplit{"tab-4", "tab-6"});
  shell_.clear_events();

  ASSERT_TRUE(shell_.window("browser-window-2")->close().ok());
  shell_.pump();

  std::vector<std::string> closed;
  for (const auto& tab : **state_.recently_closed->lock()) closed.push_back(tab.id);
  EXPECT_EQ(closed, (std::vector<std::string>{"tab-4", "tab-6", "tab-0"}));
  ASSERT_EQ((*state_.tabs->lock())->size(), 1u);
  EXPECT_FALSE((*state_.tab_splits->lock())->contains("browser-window-2"));
  auto changed = shell_.events_named("browser://tabs-changed");
  // Without this check the loop below would also pass when no event was sent at all.
  ASSERT_FALSE(changed.empty());
  for (const auto& event : changed) EXPECT_NE(event.target, "browser-window-2");
}

TEST_F(WindowEventsTest, OnlyTheFirstTwentyTabsOfAClosedWindowAreKept) {
  for (int i = 1; i <= 25; ++i) add_tab("tab-" + std::to_string(i), "browser-window-3");
  (*state_.recently_closed->lock())->push_back({"tab-0", "https://x.test/", "X", 1.0});
  ASSERT_TRUE(shell_.window("browser-window-3")->close().ok());
  shell_.pump();
  // The 25 tabs go in front of tab-0 and the list is cut at twenty, so tab-21 to tab-25 and the
  // older tab-0 fall off the end.
  auto closed = **state_.recently_closed->lock();
  ASSERT_EQ(closed.size(), 20u);
  EXPECT_EQ(closed.front().id, "tab-1");
  EXPECT_EQ(closed.back().id, "tab-20");
}

TEST_F(WindowEventsTest, ClosingMainKeepsItsTabs) {
  add_tab("tab-1", "main");
  ASSERT_TRUE(shell_.window("main")->close().ok());
  shell_.pump();
  EXPECT_EQ((*state_.tabs->lock())->size(), 1u);
  EXPECT_TRUE((*state_.recently_closed->lock())->empty());
}

TEST_F(WindowEventsTest, TargetIsTheFocusedBrowserWindowOnly) {
  shell_.focus_window("browser-window-3");
  EXPECT_EQ(browser::target_browser_window(shell_), "browser-window-3");
  // With no focused window there is no target; the function does not fall back to main.
  shell_.focus_window(std::nullopt);
  EXPECT_EQ(browser::target_browser_window(shell_), std::nullopt);
}

}  // namespace
}  // namespace zelo::app

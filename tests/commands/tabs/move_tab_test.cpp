// Moving a tab to a new browser window through the real IPC: the move, each
// of its refusals and failures, and what a failed move puts back (the tab in
// its window with a webview, exactly one active tab there, no stray window).

#include "commands/tabs/move_tab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "commands/tabs/tab_lifecycle.h"
#include "records/session_json.h"
#include "tabs_browser.h"

namespace zelo::shell::testing {

static void PrintTo(const CallOutcome& outcome, std::ostream* out) {
  *out << (outcome.ok ? "ok " : "error ") << outcome.body;
}

}  // namespace zelo::shell::testing

namespace zelo::testing {
namespace {

// main: tab-1 (https://a.test/, "A"), tab-2 (https://b.test/, untitled,
// active), tab-3 (blank). A move opens browser-window-4.
struct MoveFixture : TabsBrowser {
  MoveFixture() {
    add_tab("https://a.test/", false);
    add_tab("https://b.test/", true);
    add_tab("", false);
    change("tab-1", [](records::BrowserTab& tab) { tab.title = "A"; });
    change("tab-2", [](records::BrowserTab& tab) {
      tab.title = "";
      tab.zoom = 1.5;
    });
    shell.pump();
  }

  template <typename Change>
  void change(const std::string& id, Change change) {
    auto tabs = state.tabs->lock();
    for (auto& tab : **tabs) {
      if (tab.id == id) change(tab);
    }
  }

  shell::testing::CallOutcome move(const std::string& tab_id, const std::string& caller = "main") {
    return call(caller, "move_tab_to_new_window", R"({"tabId":")" + tab_id + R"("})");
  }

  std::vector<std::string> windows() const {
    std::vector<std::string> labels;
    for (const auto& window : shell.windows()) labels.push_back(window->label());
    return labels;
  }

  // The window's tabs, the active one marked with "*".
  std::vector<std::string> tabs_of(const std::string& window) {
    std::vector<std::string> ids;
    auto tabs = state.tabs->lock();
    for (const auto& tab : **tabs) {
      if (tab.window_label == window) ids.push_back(tab.id + (tab.active ? "*" : ""));
    }
    return ids;
  }
};

TEST(MoveTabToNewWindow, MovesTheTabWithItsRecordAndTheSourceWindowKeepsAnActiveTab) {
  MoveFixture browser;
  (**browser.state.tab_splits->lock())["main"] = {"tab-1", "tab-2"};
  EXPECT_EQ(browser.move("tab-2"), ok(R"("browser-window-4")"));
  EXPECT_EQ(browser.tabs_of("main"), (std::vector<std::string>{"tab-1*", "tab-3"}));
  EXPECT_EQ(browser.tabs_of("browser-window-4"), std::vector<std::string>{"tab-2*"});
  // Its record keeps its place in the list; its page opens afresh there.
  EXPECT_EQ(browser.tab_ids(), (std::vector<std::string>{"tab-1", "tab-2", "tab-3"}));
  auto page = browser.page("tab-2");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->window_label(), "browser-window-4");
  EXPECT_EQ(page->url(), "https://b.test/");
  EXPECT_EQ(page->zoom(), 1.5);
  EXPECT_TRUE(page->has_focus());
  // An empty title gives the product name.
  EXPECT_EQ(browser.shell.window("browser-window-4")->title(), "Zelo");
  // The split that held it ends.
  EXPECT_TRUE((*browser.state.tab_splits->lock())->empty());
  EXPECT_EQ(browser.shell.events_named("browser://split-changed").at(0).target, "main");
  auto saved = records::read_persisted_session(browser.saved_text());
  ASSERT_TRUE(saved.ok());
  EXPECT_EQ(saved->tabs.size(), 3u);

  // A second move numbers its window from the same counter as the tabs; the
  // window takes the tab's title.
  EXPECT_EQ(browser.move("tab-1"), ok(R"("browser-window-5")"));
  EXPECT_EQ(browser.shell.window("browser-window-5")->title(), "A");
  EXPECT_EQ(browser.tabs_of("main"), std::vector<std::string>{"tab-3*"});
}

TEST(MoveTabToNewWindow, EveryRefusalAndFailureLeavesTheTabInItsWindow) {
  struct Case {
    const char* name;
    std::string tab;
    std::string caller;
    std::function<void(MoveFixture&)> setup;
    std::string answer;
  };
  const auto close_when_the_window_appears = [](MoveFixture& browser) {
    // A close of the tab that arrives while the new window opens.
    browser.shell.add_window_listener([&browser](const shell::WindowEvent& event) {
      if (event.kind == shell::WindowEvent::Kind::kFocused && event.label == "browser-window-4") {
        EXPECT_TRUE(commands::close_tab(browser.shell, "main", browser.state, "tab-2").ok());
      }
    });
  };
  // A caller that is not a browser window is refused by the capability table
  // and by the body (CallerChecks in tab_commands_test).
  const Case cases[] = {
      {"a tab of no window of the caller", "tab-9", "main", {}, "That tab no longer exists in this window"},
      {"a tab that never loaded a page", "tab-3", "main", {},
       "Load a page in this tab before moving it to a new window"},
      {"no new window", "tab-2", "main",
       [](MoveFixture& b) { b.shell.refuse_next_creation("browser-window-4", "no display"); },
       "Could not open a new browser window: no display"},
      {"the page does not let go", "tab-2", "main",
       [](MoveFixture& b) { b.shell.refuse_next_close("page-tab-2", "busy"); },
       "Could not detach the tab from its current window: busy"},
      {"the tab closes meanwhile", "tab-2", "main", close_when_the_window_appears,
       "The tab closed while it was being moved"},
      {"no page in the new window", "tab-2", "main",
       [](MoveFixture& b) { b.shell.refuse_next_creation("page-tab-2", "out of memory"); },
       "Could not attach the tab to the new window: out of memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MoveFixture browser;
    if (c.setup) c.setup(browser);
    EXPECT_EQ(browser.move(c.tab, c.caller), error(c.answer));
    browser.shell.settle();
    // No stray window, and exactly one active tab in the source window.
    EXPECT_EQ(browser.windows(), std::vector<std::string>{"main"});
    const auto main_tabs = browser.tabs_of("main");
    EXPECT_EQ(std::count_if(main_tabs.begin(), main_tabs.end(), [](const std::string& id) { return id.ends_with('*'); }),
              1);
    if (c.answer == "The tab closed while it was being moved") {
      EXPECT_EQ(browser.tab_ids(), (std::vector<std::string>{"tab-1", "tab-3"}));
      EXPECT_EQ(browser.page("tab-2"), nullptr);
      continue;
    }
    // The tab is where it was, active as it was, with a page in its window.
    EXPECT_EQ(main_tabs, (std::vector<std::string>{"tab-1", "tab-2*", "tab-3"}));
    auto page = browser.page("tab-2");
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->window_label(), "main");
    EXPECT_EQ(page->url(), "https://b.test/");
  }
}

}  // namespace
}  // namespace zelo::testing

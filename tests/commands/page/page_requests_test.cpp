// What website tabs report about themselves (same-document address changes,
// a press or focus on the page) and the page context-menu switch of the UI.

#include "commands/page/page_requests.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guarded_pages.h"
#include "test_files.h"

namespace zelo::testing {
namespace {

// Pages and the UI send three commands to a fresh GuardedPages, and the tests look at the tab
// records, the order of events and the saved session. An address or focus report first passes its
// checks, then changes the record, tells the windows and saves; a press is announced last of all.
// The failure cases make that order visible, because whatever comes before the broken step has
// happened and whatever comes after it has not. The context-menu switch stores its flag first and
// then sets it in the open pages.
TEST(SyncPageUrl, Refusals) {
  struct Case {
    const char* name;
    const char* payload;
    std::string refusal;
  };
  const Case cases[] = {
      {"another scheme, with a bad kind too", R"({"url":"http://a.test/x","kind":"jump"})",
       "Page URL updates must stay on the current origin"},
      {"another port", R"({"url":"https://a.test:8443/x","kind":"push"})",
       "Page URL updates must stay on the current origin"},
      {"another host", R"({"url":"https://b.a.test/x","kind":"push"})",
       "Page URL updates must stay on the current origin"},
      {"a bad kind on the same origin", R"({"url":"https://a.test/x","kind":"Push"})",
       "Invalid page URL update type"},
      {"an address the address bar refuses", R"({"url":"","kind":"push"})", "Enter a web address or search term"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPages pages;
    EXPECT_EQ(pages.page_call("tab-1", "sync_page_url", c.payload), error(c.refusal));
    EXPECT_EQ(pages.tab("tab-1").url, "https://a.test/");
    EXPECT_TRUE(pages.shell.events().empty());
  }
  GuardedPages pages;
  EXPECT_EQ(commands::sync_page_url(pages.shell, "main", pages.state, "https://a.test/x", "push").message(),
            "Page URL updates are only available from browser pages");
  // Removes the record and keeps the webview, so the page can still call but has nothing left to
  // update.
  std::erase_if(**pages.state.tabs->lock(), [](const auto& tab) { return tab.id == "tab-1"; });
  EXPECT_EQ(pages.page_call("tab-1", "sync_page_url", R"({"url":"https://a.test/x","kind":"push"})"),
            error("That tab no longer exists"));
}

TEST(SyncPageUrl, RecordsTheChangeByItsKind) {
  GuardedPages pages;
  // The address and kind are pasted into the JSON unescaped, so they must not contain quotes or
  // backslashes.
  const auto sync = [&](const std::string& url, const std::string& kind) {
    return pages.page_call("tab-1", "sync_page_url", R"({"url":")" + url + R"(","kind":")" + kind + R"("})");
  };
  // The current address changes nothing and tells nobody.
  EXPECT_EQ(sync("https://a.test/", "push"), ok("null"));
  EXPECT_TRUE(pages.shell.events().empty());

  EXPECT_EQ(sync("https://a.test/one", "push"), ok("null"));
  EXPECT_EQ(pages.event_log(), kTabsChangedEverywhere);
  // A push adds an entry and a replace overwrites the current one. The list grows to two entries
  // with /one, then /two takes the place of /one and the length stays 2.
  EXPECT_EQ(sync("https://a.test/two", "replace"), ok("null"));
  auto tab = pages.tab("tab-1");
  EXPECT_EQ(tab.url, "https://a.test/two");
  EXPECT_EQ(tab.history, (std::vector<std::string>{"https://a.test/", "https://a.test/two"}));
  EXPECT_TRUE(tab.can_go_back);
  // Going back to an entry of the list is a step, not a new entry.
  EXPECT_EQ(sync("https://a.test/", "traverse"), ok("null"));
  // The address equals the entry before the current one, so the position moves from 1 to 0. The
  // list keeps both entries, with nothing behind and /two ahead.
  tab = pages.tab("tab-1");
  EXPECT_EQ(tab.history, (std::vector<std::string>{"https://a.test/", "https://a.test/two"}));
  EXPECT_FALSE(tab.can_go_back);
  EXPECT_TRUE(tab.can_go_forward);
}

TEST(SyncPageUrl, APageChangingItsAddressInALoopCausesOnePromptSave) {
  GuardedPages pages;
  for (int i = 1; i <= 200; ++i) {
    ASSERT_EQ(pages.page_call("tab-1", "sync_page_url",
                              R"({"url":"https://a.test/?step=)" + std::to_string(i) + R"(","kind":"push"})"),
              ok("null"));
  }
  // The replies do not wait for the session to be written, so the test pumps until the saved one
  // has step 200. A session left at an earlier step would run into the time limit.
  EXPECT_TRUE(pages.shell.pump_until([&] {
    auto session = pages.saved_session();
    return session && session->tabs.front().url == "https://a.test/?step=200";
  }));
}

TEST(FocusBrowserTab, MakesTheTabOnScreenActive) {
  for (const bool pointer_down : {true, false}) {
    SCOPED_TRACE(pointer_down ? "pressed" : "focused");
    GuardedPages pages;
    // The split puts both tabs on screen. Without it tab-2 is hidden behind tab-1 and the call is
    // refused, as the refusal cases show.
    pages.split("tab-1", "tab-2");
    // No input is needed.
    EXPECT_EQ(pages.page_call("tab-2", "focus_browser_tab",
                              std::string(R"({"pointerDown":)") + (pointer_down ? "true" : "false") + "}"),
              ok("null"));
    EXPECT_TRUE(pages.tab("tab-2").active);
    EXPECT_FALSE(pages.tab("tab-1").active);
    // Each window has an active tab of its own, so the change in main must not clear the one in
    // the other window.
    EXPECT_TRUE(pages.tab("tab-3").active);
    std::vector<std::string> expected = kTabsChangedEverywhere;
    // A press is announced to main alone and after the tab events, which is why it is appended to
    // the end of the expected log.
    if (pointer_down) expected.push_back("browser://page-pointer-down -> main");
    EXPECT_EQ(pages.event_log(), expected);
    EXPECT_EQ(pages.payloads("browser://page-pointer-down"),
              pointer_down ? std::vector<std::string>{"null"} : std::vector<std::string>{});
    // The session was saved before the answer.
    auto session = pages.saved_session();
    ASSERT_TRUE(session);
    EXPECT_EQ(session->active_tab_id, "tab-2");
    EXPECT_EQ(pages.rate_windows(), 0u);
  }
}

TEST(FocusBrowserTab, ASaveThatCannotTakeItsSnapshotIsTheAnswerAndNoPressIsReported) {
  GuardedPages pages;
  pages.split("tab-1", "tab-2");
  const std::string failure = pages.break_session_snapshots();
  EXPECT_EQ(pages.page_call("tab-2", "focus_browser_tab", R"({"pointerDown":true})"), error(failure));
  // The tab changed and the windows heard of it before the save.
  EXPECT_TRUE(pages.tab("tab-2").active);
  // The log stops at the tab events: the press would be announced after the save, and the failed
  // snapshot ended the command before that.
  EXPECT_EQ(pages.event_log(), kTabsChangedEverywhere);
}

TEST(FocusBrowserTab, AWriteThatFailsAfterTheAnswerStillReportsThePress) {
  GuardedPages pages;
  pages.split("tab-1", "tab-2");
  const std::string line = pages.break_session_writes();
  // The snapshot succeeds here and the write fails once the command has answered. The failure can
  // then show in the error output alone, as the line that break_session_writes returned, and the
  // call still answers null.
  EXPECT_EQ(pages.write_errors_of([&] {
    EXPECT_EQ(pages.page_call("tab-2", "focus_browser_tab", R"({"pointerDown":true})"), ok("null"));
  }),
            line);
  std::vector<std::string> expected = kTabsChangedEverywhere;
  expected.push_back("browser://page-pointer-down -> main");
  EXPECT_EQ(pages.event_log(), expected);
}

TEST(FocusBrowserTab, Refusals) {
  struct Case {
    const char* tab;
    std::function<void(GuardedPages&)> setup;
    std::string refusal;
  };
  // tab-2 is in the focused window but hidden, and tab-3 is on screen in a window without the
  // focus. tab-1 meets both conditions, so its row fails on the poisoned state alone.
  const Case cases[] = {
      {"tab-2", {}, "Only a tab that is on screen can take focus"},
      {"tab-3", {}, "Only a tab in the focused browser window can take focus"},
      {"tab-1", [](GuardedPages& p) { poison(p.state.settings_open_windows); }, "Browser state is unavailable"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    GuardedPages pages;
    if (c.setup) c.setup(pages);
    EXPECT_EQ(pages.page_call(c.tab, "focus_browser_tab", R"({"pointerDown":true})"), error(c.refusal));
    EXPECT_TRUE(pages.shell.events().empty());
  }
  GuardedPages pages;
  EXPECT_EQ(commands::focus_browser_tab(pages.shell, "main", pages.state, true).message(),
            "Only browser pages can request focus");
  EXPECT_EQ(pages.page_call("tab-1", "focus_browser_tab", "{}"),
            error("invalid args `pointerDown` for command `focus_browser_tab`: command focus_browser_tab missing "
                  "required key pointerDown"));
}

TEST(SetPageContextMenuEnabled, SetsThePageGlobalInEveryTab) {
  GuardedPages pages;
  pages.put_tab("tab-4", "browser-window-2", "https://e.test/", false, false);
  // The flag starts out false, so it is set to true first; otherwise a call that stored nothing
  // would pass the check.
  pages.state.custom_context_menu_enabled->store(true);
  EXPECT_EQ(pages.call("main", "set_page_context_menu_enabled", R"({"enabled":false})"), ok("null"));
  EXPECT_FALSE(pages.state.custom_context_menu_enabled->load());
  for (const char* tab : {"tab-1", "tab-2", "tab-3"}) {
    SCOPED_TRACE(tab);
    const auto scripts = pages.page(tab)->evaluated_scripts();
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].source, "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = false;");
    // An isolated world has globals of its own, so a value set there would not be seen by scripts
    // that run in the page's world.
    EXPECT_EQ(scripts[0].world, shell::ScriptWorld::kPage);
  }
  // The flag is shared by the windows: a call from the second one also reaches tab-1 in main.
  EXPECT_EQ(pages.call("browser-window-2", "set_page_context_menu_enabled", R"({"enabled":true})"), ok("null"));
  EXPECT_EQ(pages.page("tab-1")->evaluated_scripts().back().source,
            "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = true;");
}

TEST(SetPageContextMenuEnabled, OnlyTheUiChangesTheFlagAndItStaysChanged) {
  GuardedPages pages;
  EXPECT_EQ(commands::set_page_context_menu_enabled(pages.shell, "page-tab-1", pages.state, true).message(),
            "Page context-menu settings are only available to the trusted browser UI");
  EXPECT_FALSE(pages.state.custom_context_menu_enabled->load());
  // The capability table does not even let a page call it.
  EXPECT_FALSE(pages.page_call("tab-1", "set_page_context_menu_enabled", R"({"enabled":true})").ok);
  EXPECT_FALSE(pages.state.custom_context_menu_enabled->load());

  // The flag is stored before the tab list is locked. With the lock poisoned the call fails, yet
  // the new value stays.
  poison(pages.state.tabs);
  EXPECT_EQ(pages.call("main", "set_page_context_menu_enabled", R"({"enabled":true})"),
            error("Browser state is unavailable"));
  EXPECT_TRUE(pages.state.custom_context_menu_enabled->load());
}

}  // namespace
}  // namespace zelo::testing

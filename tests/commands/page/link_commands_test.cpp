// Opening links in a new tab, in the other pane of a split view and in a new
// browser window, from website tabs and from the trusted UI, through the
// real IPC and command table.

#include "commands/page/link_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "guarded_pages.h"

namespace zelo::testing {
namespace {

// Each case builds its own GuardedPages, may split the window, mark a tab private or break a piece
// of state, then records a press and sends one of the two link commands. The press matters because
// a page's call uses it up, while a call refused for its arguments leaves it for the next one.
// Tabs and windows draw their ids from one counter, so a new tab is tab-11, and a new window is
// browser-window-11 with tab-12 inside. Results are read from the shared tab list, the emitted
// events, the fake webviews and the saved session.
std::vector<std::string> window_tab_ids(GuardedPages& pages, const std::string& window) {
  std::vector<std::string> ids;
  for (const auto& tab : **pages.state.tabs->lock()) {
    if (tab.window_label == window) ids.push_back(tab.id);
  }
  return ids;
}

TEST(OpenLinkInNewTab, ForegroundOrBackground) {
  struct Case {
    const char* payload;
    bool background;
  };
  // The first three rows are one case in three spellings: an absent flag, false and null all open
  // the tab in the foreground.
  const Case cases[] = {
      {R"({"url":"https://d.test/"})", false},
      {R"({"url":"https://d.test/","background":false,"otherSplit":false})", false},
      {R"({"url":"https://d.test/","background":null,"otherSplit":null})", false},
      {R"({"url":"https://d.test/","background":true})", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    GuardedPages pages;
    pages.split("tab-1", "tab-2");
    pages.press();
    EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_tab", c.payload), ok("null"));

    EXPECT_EQ(window_tab_ids(pages, "main"), (std::vector<std::string>{"tab-1", "tab-2", "tab-11"}));
    const auto opened = pages.tab("tab-11");
    EXPECT_EQ(opened.url, "https://d.test/");
    EXPECT_EQ(opened.title, "New Tab");
    EXPECT_FALSE(opened.is_private);
    // One of the two tabs is active at the end: tab-1 keeps that place in the background case, and
    // tab-11 takes it in the foreground case.
    EXPECT_EQ(opened.active, !c.background);
    EXPECT_EQ(pages.tab("tab-1").active, c.background);
    EXPECT_NE(pages.page("tab-11"), nullptr);
    // In the foreground the window's split ends, and its UI hears it.
    EXPECT_EQ(pages.state.tab_splits->lock().value()->contains("main"), c.background);
    EXPECT_EQ(pages.payloads("browser://split-changed"),
              c.background ? std::vector<std::string>{} : std::vector<std::string>{"null"});
    EXPECT_EQ(pages.payloads("browser://tabs-changed").size(), 2u);
    ASSERT_TRUE(pages.saved_session());
    // Three tabs from the fixture and the new one. The session covers both windows, so tab-3 of
    // the other window counts as well.
    EXPECT_EQ(pages.saved_session()->tabs.size(), 4u);
  }
}

TEST(OpenLinkInNewTab, ASplitEndsInTheForegroundEvenWhenThereWasNone) {
  GuardedPages pages;
  pages.press();
  ASSERT_EQ(pages.page_call("tab-1", "open_link_in_new_tab", R"({"url":"https://d.test/"})"), ok("null"));
  // The null payload is sent to main although no split existed, so a listener cannot conclude from
  // this event that one was lost.
  EXPECT_EQ(pages.shell.events_named("browser://split-changed"),
            (std::vector<shell::testing::EmittedEvent>{{"main", "browser://split-changed", "null"}}));
}

TEST(OpenLinkInNewTab, TheNewTabIsPrivateWhenItsSourceIs) {
  struct Case {
    const char* caller;
    const char* private_tab;
    bool expected;
  };
  // tab-1 is both the calling page and the active tab of main, and tab-2 is neither. Marking one
  // or the other private separates taking the flag from the source from picking it up from some
  // private tab in the window.
  const Case cases[] = {
      {"page-tab-1", "tab-1", true},
      {"page-tab-1", "tab-2", false},
      // The UI's window counts by its active tab.
      {"main", "tab-1", true},
      {"main", "tab-2", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.caller) + " with " + c.private_tab + " private");
    GuardedPages pages;
    pages.change_tab(c.private_tab, [](auto& tab) { tab.is_private = true; });
    pages.press();
    ASSERT_EQ(pages.call(c.caller, "open_link_in_new_tab", R"({"url":"https://d.test/"})"), ok("null"));
    EXPECT_EQ(pages.tab("tab-11").is_private, c.expected);
    // The flag is held twice, by the record and by the webview, and the two must agree: a record
    // marked private over an ordinary webview would show a privacy that the page does not have.
    EXPECT_EQ(pages.page("tab-11")->is_private(), c.expected);
    // Private or not, the new tab starts with its URL as its only entry.
    EXPECT_EQ(pages.tab("tab-11").history, std::vector<std::string>{"https://d.test/"});
  }
}

TEST(OpenLinkInNewTab, ArgumentsAreReadBeforeTheBodyRuns) {
  GuardedPages pages;
  // One press serves the three calls below. The last one succeeds on it because arguments are
  // decoded before the input is consumed.
  pages.press();
  EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_tab", "{}"),
            error("invalid args `url` for command `open_link_in_new_tab`: command open_link_in_new_tab missing required key url"));
  const auto text_flag = pages.page_call("tab-1", "open_link_in_new_tab", R"({"url":"https://d.test/","background":"yes"})");
  EXPECT_FALSE(text_flag.ok);
  EXPECT_TRUE(text_flag.body.starts_with("invalid args `background` for command `open_link_in_new_tab`: "))
      << text_flag.body;
  // The refused calls used no input.
  EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_tab", R"({"url":"https://d.test/"})"), ok("null"));
}

TEST(OpenLinkInOtherSplit, LoadsTheLinkIntoTheOtherPane) {
  GuardedPages pages;
  // The caller is named second here and first in the refusal cases, so the other pane is found
  // from either side of the split.
  pages.split("tab-2", "tab-1");
  pages.press();
  EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_tab", R"({"url":"d.test/next","otherSplit":true})"),
            ok("null"));
  const auto other = pages.tab("tab-2");
  EXPECT_EQ(other.url, "https://d.test/next");
  EXPECT_TRUE(other.loading);
  EXPECT_EQ(pages.engine_calls("tab-2"), std::vector<std::string>{"navigate https://d.test/next"});
  EXPECT_EQ(window_tab_ids(pages, "main"), (std::vector<std::string>{"tab-1", "tab-2"}));
  EXPECT_EQ(pages.event_log(), kTabsChangedEverywhere);
  EXPECT_TRUE(pages.saved_session());
  // The split stays.
  EXPECT_TRUE(pages.state.tab_splits->lock().value()->contains("main"));
}

TEST(OpenLinkInOtherSplit, Refusals) {
  struct Case {
    const char* name;
    const char* caller;
    const char* url;
    std::function<void(GuardedPages&)> setup;
    std::string refusal;
  };
  const Case cases[] = {
      {"from the trusted UI", "main", "https://d.test/", {},
       "Open in other split is only available from a browser page"},
      {"without a split", "page-tab-1", "https://d.test/", {}, "This tab is not in a split view"},
      {"from a tab outside the window's split", "page-tab-1", "https://d.test/",
       [](GuardedPages& p) {
         // The window does have a split here, but it holds tab-2 and tab-4. The caller has to be
         // one of the panes itself.
         p.put_tab("tab-4", "main", "https://e.test/");
         p.split("tab-2", "tab-4");
       },
       "This tab is not in a split view"},
      {"a refused address", "page-tab-1", "",
       [](GuardedPages& p) { p.split("tab-1", "tab-2"); }, "Enter a web address or search term"},
      {"the other pane has no webview", "page-tab-1", "https://d.test/",
       [](GuardedPages& p) {
         p.split("tab-1", "tab-2");
         // This closes the webview and keeps the record, while the next row removes the record and
         // keeps the webview. The two halves of a tab can go missing separately, and each has its
         // own message.
         ASSERT_TRUE(p.page("tab-2")->close().ok());
       },
       "The other split has no page"},
      {"the other pane's tab is gone", "page-tab-1", "https://d.test/",
       [](GuardedPages& p) {
         p.split("tab-1", "tab-2");
         std::erase_if(**p.state.tabs->lock(), [](const auto& tab) { return tab.id == "tab-2"; });
       },
       "The other split tab no longer exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPages pages;
    // A row written with empty braces has an empty function, which tests false, and runs on the
    // plain fixture.
    if (c.setup) c.setup(pages);
    // The setups may emit events of their own. Clearing them leaves what the refused call emits,
    // which must be nothing.
    pages.shell.clear_events();
    pages.press();
    EXPECT_EQ(pages.call(c.caller, "open_link_in_new_tab",
                         std::string(R"({"url":")") + c.url + R"(","otherSplit":true})"),
              error(c.refusal));
    EXPECT_TRUE(pages.shell.events().empty());
    EXPECT_FALSE(pages.saved_session());
  }
}

TEST(OpenLinkInNewWindow, WindowsAndTheirTabsShareOneCounter) {
  GuardedPages pages;
  // The counter holds the last number given out: from 4 the first window takes 5 and its tab 6,
  // the second window 7 and its tab 8.
  pages.state.next_id->store(4);
  for (const auto& [window, tab] : {std::pair{"browser-window-5", "tab-6"}, std::pair{"browser-window-7", "tab-8"}}) {
    SCOPED_TRACE(window);
    // The window made in the previous turn may have the focus, so it is put back on main and both
    // turns start alike.
    pages.shell.focus_window("main");
    pages.press();
    ASSERT_EQ(pages.page_call("tab-1", "open_link_in_new_window", R"({"url":"d.test"})"), ok("null"));
    auto made = pages.shell.window_record(window);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->title(), "Zelo");
    EXPECT_EQ(made->width(), 1200);
    EXPECT_EQ(made->height(), 800);
    EXPECT_EQ(made->ui()->url(), "zelo://app/index.html");
    EXPECT_EQ(window_tab_ids(pages, window), std::vector<std::string>{tab});
    const auto opened = pages.tab(tab);
    EXPECT_EQ(opened.url, "https://d.test/");
    EXPECT_TRUE(opened.active);
    EXPECT_FALSE(opened.is_private);
    EXPECT_EQ(pages.page(tab)->window_label(), window);
  }
  // The source window is left as it was.
  EXPECT_EQ(window_tab_ids(pages, "main"), (std::vector<std::string>{"tab-1", "tab-2"}));
  EXPECT_TRUE(pages.tab("tab-1").active);
}

TEST(OpenLinkInNewWindow, FromThePrivateTabOrTheUi) {
  GuardedPages pages;
  pages.change_tab("tab-1", [](auto& tab) { tab.is_private = true; });
  pages.press();
  ASSERT_EQ(pages.page_call("tab-1", "open_link_in_new_window", R"({"url":"https://d.test/"})"), ok("null"));
  // The window took 11 and its tab 12. The second call below takes 13 and 14 in the same way,
  // which is why tab-14 is read there.
  EXPECT_TRUE(pages.tab("tab-12").is_private);
  EXPECT_EQ(pages.tab("tab-12").window_label, "browser-window-11");
  // The UI needs no input.
  EXPECT_EQ(pages.call("browser-window-2", "open_link_in_new_window", R"({"url":"https://d.test/"})"), ok("null"));
  // The private tab is in main. A call from browser-window-2 goes by its own window, so the flag
  // does not carry over.
  EXPECT_FALSE(pages.tab("tab-14").is_private);
}

TEST(OpenLinkInNewWindow, Failures) {
  {
    SCOPED_TRACE("a refused address opens nothing and uses no input");
    GuardedPages pages;
    pages.press();
    EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_window", R"({"url":" "})"),
              error("Enter a web address or search term"));
    EXPECT_EQ(pages.shell.window("browser-window-11"), nullptr);
    EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_window", "{}"),
              error("invalid args `url` for command `open_link_in_new_window`: command open_link_in_new_window missing required key url"));
    // Both refusals come before the press is used and before rate_windows counts anything, so the
    // valid call below goes through on the same press.
    EXPECT_EQ(pages.rate_windows(), 0u);
    EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_window", R"({"url":"https://d.test/"})"), ok("null"));
  }
  {
    SCOPED_TRACE("a window that cannot be made");
    GuardedPages pages;
    // Takes the label the command is about to pick, so that making the window fails on the
    // duplicate.
    ASSERT_TRUE(pages.shell.create_window({.label = "browser-window-11", .focus = false}).ok());
    pages.press();
    const auto outcome = pages.page_call("tab-1", "open_link_in_new_window", R"({"url":"https://d.test/"})");
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.body.starts_with("Could not open a new browser window: ")) << outcome.body;
  }
  {
    SCOPED_TRACE("a window whose first tab cannot be opened is closed again");
    GuardedPages pages;
    // The bounds are read after the window has been made, so the poisoned lock fails the command
    // halfway and leaves it a window to close.
    poison(pages.state.view_bounds);
    pages.press();
    EXPECT_EQ(pages.page_call("tab-1", "open_link_in_new_window", R"({"url":"https://d.test/"})"),
              error("Browser bounds are unavailable"));
    EXPECT_EQ(pages.shell.window("browser-window-11"), nullptr);
  }
}

}  // namespace
}  // namespace zelo::testing

// select_address_suggestion on the in-memory shell: who may select, the
// owner named by the popup's label, the address rules, and what a selection
// does to the owner's active tab and to the popup.

#include <gtest/gtest.h>

#include <string>

#include "commands/address_suggestions/select_suggestion.h"
#include "tab_fixture.h"
#include "url/address.h"

namespace zelo::testing {
namespace {

struct SelectSuggestionTest : TabFixture, ::testing::Test {
  SelectSuggestionTest() {
    put_tab("tab-1", "main", "https://example.com/", true);
    put_tab("tab-2", "main", "https://example.org/");
    put_tab("tab-7", "browser-window-2", "https://example.net/", true);
  }

  // Shows the popup of `owner` the way its UI does.
  void show_popup(const std::string& owner) {
    EXPECT_EQ(call(owner, "control_address_suggestions_popover",
                   R"({"action":"show","anchor":{"x":10,"y":10,"width":400,"height":28},)"
                   R"("rows":[{"url":"https://a.test/","title":"A","source":"History"}],"selectedIndex":0})"),
              ok("null"));
    shell.clear_events();
  }

  Result<void> select(const std::string& caller, const std::string& url) {
    return commands::select_address_suggestion(shell, state, caller, url);
  }
};

std::string text(const Result<void>& done) { return done ? "ok" : done.message(); }

TEST_F(SelectSuggestionTest, CallersOwnersAndAddressesThatAreRefused) {
  struct Case {
    std::string caller;
    std::string url;
    std::string answer;
  };
  const Case cases[] = {
      {"main", "https://a.test/", "Only the address suggestions popup can select a result"},
      {"page-tab-1", "https://a.test/", "Only the address suggestions popup can select a result"},
      {"address-suggestions", "https://a.test/", "Only the address suggestions popup can select a result"},
      {"Address-suggestions-main", "https://a.test/", "Only the address suggestions popup can select a result"},
      {"address-suggestions-", "https://a.test/", "Invalid browser window"},
      {"address-suggestions-page-tab-1", "https://a.test/", "Invalid browser window"},
      {"address-suggestions-browser-window", "https://a.test/", "Invalid browser window"},
      {"address-suggestions-main", "", "Enter a web address or search term"},
      {"address-suggestions-main", "https://user:secret@a.test/",
       "Only HTTP(S) URLs without embedded credentials are allowed"},
      {"address-suggestions-browser-window-9", "https://a.test/", "No active tab is available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller + " " + c.url);
    EXPECT_EQ(text(select(c.caller, c.url)), c.answer);
  }
  EXPECT_TRUE(shell.events().empty());
  EXPECT_TRUE(engine_calls("tab-1").empty());

  // The owner's active tab, without its webview.
  page("tab-1")->close().ok();
  EXPECT_EQ(text(select("address-suggestions-main", "https://a.test/")), "Website view is unavailable");
  poison(state.tabs);
  EXPECT_EQ(text(select("address-suggestions-main", "https://a.test/")), "Browser state is unavailable");
}

TEST_F(SelectSuggestionTest, TheOwnersActiveTabGoesToTheAddressAndThePopupCloses) {
  show_popup("main");
  const std::string search = url::normalize_address("two words").value().href();
  EXPECT_EQ(call("address-suggestions-main", "select_address_suggestion", R"({"url":"two words"})"), ok("null"));

  const records::BrowserTab tab = this->tab("tab-1");
  EXPECT_EQ(tab.url, search);
  EXPECT_TRUE(tab.loading);
  EXPECT_EQ(tab.title, "New Tab");
  EXPECT_EQ(engine_calls("tab-1"), std::vector<std::string>{"navigate " + search});
  EXPECT_TRUE(engine_calls("tab-2").empty());
  EXPECT_EQ(event_log(), kTabsChangedEverywhere);
  ASSERT_TRUE(saved_session());
  EXPECT_EQ(saved_session()->tabs[0].url, search);
  EXPECT_EQ(shell.webview("address-suggestions-main"), nullptr);
}

TEST_F(SelectSuggestionTest, AFurtherWindowsPopupMovesThatWindowsActiveTab) {
  show_popup("browser-window-2");
  show_popup("main");
  EXPECT_EQ(call("address-suggestions-browser-window-2", "select_address_suggestion",
                 R"({"url":"https://b.test/page"})"),
            ok("null"));
  EXPECT_EQ(tab("tab-7").url, "https://b.test/page");
  EXPECT_EQ(tab("tab-1").url, "https://example.com/");
  EXPECT_EQ(shell.webview("address-suggestions-browser-window-2"), nullptr);
  EXPECT_NE(shell.webview("address-suggestions-main"), nullptr);
}

TEST_F(SelectSuggestionTest, AFailedSelectionLeavesThePopupOpen) {
  show_popup("main");
  EXPECT_EQ(text(select("address-suggestions-main", "")), "Enter a web address or search term");
  EXPECT_NE(shell.webview("address-suggestions-main"), nullptr);

  // A save that cannot take its snapshot fails after the record changed and
  // the windows heard of it; the engine is not asked and the popup stays.
  const std::string failure = break_session_snapshots();
  EXPECT_EQ(text(select("address-suggestions-main", "https://c.test/")), failure);
  EXPECT_EQ(tab("tab-1").url, "https://c.test/");
  EXPECT_EQ(event_log(), kTabsChangedEverywhere);
  EXPECT_TRUE(engine_calls("tab-1").empty());
  EXPECT_NE(shell.webview("address-suggestions-main"), nullptr);
}

}  // namespace
}  // namespace zelo::testing

#include "browser_state/tabs/list/tab_records.h"

#include <gtest/gtest.h>

namespace zelo::browser {
namespace {

using records::BrowserTab;
using records::SessionTab;

// A tab whose back/forward list holds `urls` and stands at `index`.
BrowserTab tab_at(std::vector<std::string> urls, std::uint64_t index) {
  BrowserTab tab = new_window_tab("tab-1", urls.front(), true, false, "main");
  for (std::size_t i = 1; i < urls.size(); ++i) record_tab_navigation(tab, urls[i]);
  while (tab.history_index > index) step_tab_history(tab, false);
  return tab;
}

TEST(TabRecords, NewRecordsStartAsDescribed) {
  BrowserTab restored = new_tab_record("tab-5", "https://a.test/", false);
  EXPECT_EQ(restored.window_label, "main");
  EXPECT_EQ(restored.title, "New Tab");
  EXPECT_EQ(restored.history, std::vector<std::string>{"https://a.test/"});
  EXPECT_EQ(restored.zoom, 1.0);
  EXPECT_FALSE(restored.is_private);

  BrowserTab blank = new_tab_record("tab-6", "", true);
  EXPECT_TRUE(blank.history.empty());
  EXPECT_TRUE(blank.active);

  BrowserTab secret = new_window_tab("tab-7", "https://a.test/", true, true, "browser-window-2");
  EXPECT_EQ(secret.url, "");
  EXPECT_TRUE(secret.history.empty());
  EXPECT_TRUE(secret.is_private);
  EXPECT_EQ(secret.window_label, "browser-window-2");
  record_tab_navigation(secret, "https://b.test/");
  EXPECT_EQ(secret.history, std::vector<std::string>{"https://b.test/"});
  EXPECT_EQ(secret.history_index, 0u);
  EXPECT_FALSE(secret.can_go_back);
}

TEST(TabRecords, RecordingTheCurrentUrlChangesNothingElse) {
  BrowserTab tab = tab_at({"https://a/", "https://b/", "https://c/"}, 1);
  BrowserTab before = tab;
  record_tab_navigation(tab, "https://b/");
  EXPECT_EQ(tab, before);
}

TEST(TabRecords, ALinkToThePreviousEntryIsAStepBackAndKeepsLaterEntries) {
  BrowserTab tab = tab_at({"https://a/", "https://b/", "https://c/"}, 2);
  record_tab_navigation(tab, "https://b/");
  EXPECT_EQ(tab.history_index, 1u);
  EXPECT_EQ(tab.history.size(), 3u);
  EXPECT_TRUE(tab.can_go_back);
  EXPECT_TRUE(tab.can_go_forward);
  record_tab_navigation(tab, "https://c/");  // and forward again
  EXPECT_EQ(tab.history_index, 2u);
  EXPECT_FALSE(tab.can_go_forward);
}

TEST(TabRecords, ANewNavigationAfterGoingBackDropsTheForwardEntries) {
  BrowserTab tab = tab_at({"https://a/", "https://b/", "https://c/"}, 0);
  record_tab_navigation(tab, "https://d/");
  EXPECT_EQ(tab.history, (std::vector<std::string>{"https://a/", "https://d/"}));
  EXPECT_EQ(tab.history_index, 1u);
  EXPECT_EQ(tab.url, "https://d/");
  EXPECT_TRUE(tab.can_go_back);
  EXPECT_FALSE(tab.can_go_forward);
}

TEST(TabRecords, TheListKeepsTheNewestHundredEntries) {
  BrowserTab tab = new_window_tab("tab-1", "https://site/0", true, false, "main");
  for (int i = 1; i <= 100; ++i) record_tab_navigation(tab, "https://site/" + std::to_string(i));
  EXPECT_EQ(tab.history.size(), 100u);
  EXPECT_EQ(tab.history_index, 99u);
  EXPECT_EQ(tab.history.front(), "https://site/1");
  EXPECT_EQ(tab.url, "https://site/100");
}

TEST(TabRecords, SteppingPastEitherEndChangesNothing) {
  BrowserTab tab = tab_at({"https://a/", "https://b/"}, 1);
  BrowserTab before = tab;
  EXPECT_EQ(step_tab_history(tab, true), std::nullopt);
  EXPECT_EQ(tab, before);
  EXPECT_EQ(step_tab_history(tab, false), "https://a/");
  EXPECT_FALSE(tab.can_go_back);
  EXPECT_TRUE(tab.can_go_forward);
  before = tab;
  EXPECT_EQ(step_tab_history(tab, false), std::nullopt);
  EXPECT_EQ(tab, before);

  BrowserTab blank = new_tab_record("tab-2", "", true);
  EXPECT_EQ(step_tab_history(blank, false), std::nullopt);
  EXPECT_EQ(step_tab_history(blank, true), std::nullopt);
}

TEST(TabRecords, ReplacingTheCurrentEntryNeverGrowsTheList) {
  BrowserTab tab = tab_at({"https://a/", "https://b/", "https://c/"}, 1);
  replace_tab_navigation(tab, "https://b2/");
  EXPECT_EQ(tab.history, (std::vector<std::string>{"https://a/", "https://b2/", "https://c/"}));
  EXPECT_EQ(tab.url, "https://b2/");
  EXPECT_TRUE(tab.can_go_back && tab.can_go_forward);

  BrowserTab blank = new_tab_record("tab-2", "", true);
  replace_tab_navigation(blank, "https://x/");
  EXPECT_EQ(blank.history, std::vector<std::string>{"https://x/"});
  EXPECT_FALSE(blank.can_go_back || blank.can_go_forward);
}

TEST(TabLists, SnapshotsCollectOneWindowAndTheFirstActiveTabWins) {
  std::vector<BrowserTab> tabs = {
      new_window_tab("tab-1", "https://a/", false, false, "main"),
      new_window_tab("tab-2", "https://b/", true, false, "browser-window-3"),
      new_window_tab("tab-3", "https://c/", true, true, "main"),
      new_window_tab("tab-4", "https://d/", true, false, "main"),
  };
  auto main = window_tabs_snapshot(tabs, "main");
  ASSERT_EQ(main.tabs.size(), 3u);
  EXPECT_EQ(main.tabs[1].id, "tab-3");
  EXPECT_EQ(main.active_tab_id, "tab-3");
  EXPECT_EQ(window_tabs_snapshot(tabs, "browser-window-9").active_tab_id, "");
  tabs[1].active = false;
  EXPECT_EQ(window_tabs_snapshot(tabs, "browser-window-3").active_tab_id, "");

  auto saved = collect_session_tabs(tabs);
  ASSERT_EQ(saved.size(), 3u);
  EXPECT_EQ(saved[1], (SessionTab{"tab-2", "https://b/", "New Tab", 1.0}));

  remove_window_tabs(tabs, "main");
  ASSERT_EQ(tabs.size(), 1u);
  EXPECT_EQ(tabs[0].id, "tab-2");
}

TEST(TabLists, LookupsFindTheFirstMatchAndWindowLookupsIgnoreOtherWindows) {
  std::vector<BrowserTab> tabs = {
      new_window_tab("tab-1", "https://a/", false, false, "browser-window-2"),
      new_window_tab("tab-1", "https://b/", false, false, "main"),
      new_window_tab("tab-3", "https://c/", true, false, "main"),
  };
  EXPECT_EQ(find_tab_by_id(tabs, "tab-1"), &tabs[0]);
  EXPECT_EQ(find_tab_by_id(tabs, "tab-9"), nullptr);
  EXPECT_EQ(find_tab_by_id(tabs, "TAB-3"), nullptr);
  EXPECT_EQ(find_tab_in_window(tabs, "tab-1", "main"), &tabs[1]);
  EXPECT_EQ(find_tab_in_window(tabs, "tab-3", "browser-window-2"), nullptr);
  EXPECT_EQ(find_tab_in_window(tabs, "tab-3", "main"), &tabs[2]);
  EXPECT_EQ(find_active_tab(tabs, "main"), &tabs[2]);
  EXPECT_EQ(find_active_tab(tabs, "browser-window-2"), nullptr);
}

TEST(SessionTabs, KeepTheUrlWithoutUserNameAndPassword) {
  BrowserTab tab = new_window_tab("tab-5", "https://user:secret@a.test/inbox", true, false, "main");
  tab.title = "Inbox";
  EXPECT_EQ(clone_session_tab(tab), (SessionTab{"tab-5", "https://a.test/inbox", "Inbox", 1.0}));
  EXPECT_EQ(tab.url, "https://user:secret@a.test/inbox");  // the live tab is left as it is
  EXPECT_EQ(collect_session_tabs(std::vector{tab}).front().url, "https://a.test/inbox");
}

TEST(RecentlyClosed, KeepsTwentyNewestFirstAndPopsTheNewest) {
  std::vector<SessionTab> list;
  EXPECT_EQ(pop_recently_closed(list), std::nullopt);
  for (int i = 1; i <= 21; ++i) push_recently_closed(list, {"tab-" + std::to_string(i), "", "", 1.0});
  ASSERT_EQ(list.size(), 20u);
  EXPECT_EQ(list.front().id, "tab-21");
  EXPECT_EQ(list.back().id, "tab-2");
  EXPECT_EQ(pop_recently_closed(list)->id, "tab-21");
  EXPECT_EQ(list.size(), 19u);
}

TEST(Splits, PartnerOfEitherHalfAndNothingForOthers) {
  records::TabSplit split{"tab-1", "tab-2"};
  EXPECT_EQ(split_partner(split, "tab-1"), "tab-2");
  EXPECT_EQ(split_partner(split, "tab-2"), "tab-1");
  EXPECT_EQ(split_partner(split, "tab-3"), std::nullopt);
}

}  // namespace
}  // namespace zelo::browser

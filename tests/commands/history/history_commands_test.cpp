#include <gtest/gtest.h>

#include "browser/bookmarks/bookmark_service.h"
#include "browser_state/database/favicon_store.h"
#include "browser_state/database/history_store.h"
#include "browser/history/history_service.h"
#include "commands/bookmarks/bookmarks_commands.h"
#include "commands/history/history_commands.h"
#include "storage_commands_fixture.h"

namespace zelo::commands {
namespace {

using browser::kHistoryChangedEvent;
using browser::record_history_visit;
using browser::reload_bookmarks;
using browser::update_history_title;
using records::Bookmark;
using testing_support::poison;

TEST_F(StorageCommandsTest, VisitsTitlesAndTheCache) {
  {
    // Both visits are queued before either is written: one refresh for both.
    auto busy = state_.database->lock();
    record_history_visit(shell_, state_, "https://a.example/", "A");
    record_history_visit(shell_, state_, "https://a.example/", "A");
  }
  shell_.settle();
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "main"}));
  EXPECT_EQ(cache_size(), 2u);

  shell_.clear_events();
  update_history_title(shell_, state_, "https://a.example/", "");
  shell_.settle();
  auto list = get_history("main", state_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].title, "");
  EXPECT_EQ((*list)[1].title, "A");
  EXPECT_EQ(*(*state_.history->lock()), *list);
  auto now = static_cast<std::uint64_t>(database::unix_seconds_now());
  EXPECT_LE((*list)[0].visited_at, now);
  EXPECT_GE((*list)[0].visited_at + 5, now);
  auto events = shell_.events_named(kHistoryChangedEvent);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload_json.substr(0, 43), R"([{"id":"2","url":"https://a.example/","titl)");
  EXPECT_EQ(*search_history("main", state_, "  A.EXAMPLE "), *list);
}

TEST_F(StorageCommandsTest, VisitsAreStoredWithoutUserNameOrPassword) {
  record_history_visit(shell_, state_, "https://ann:hunter2@mail.example/inbox", "Mail");
  update_history_title(shell_, state_, "https://ann:hunter2@mail.example/inbox", "Inbox (3)");
  shell_.settle();
  auto list = get_history("main", state_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].url, "https://mail.example/inbox");
  EXPECT_EQ((*list)[0].title, "Inbox (3)");
  for (const auto& event : shell_.events()) {
    EXPECT_EQ(event.payload_json.find("hunter2"), std::string::npos);
  }
}

TEST_F(StorageCommandsTest, WithoutDatabaseVisitsAreReportedAndTitlesDropped) {
  auto empty = browser::BrowserState::create();
  ::testing::internal::CaptureStderr();
  record_history_visit(shell_, empty, "https://a.example/", "A");
  update_history_title(shell_, empty, "https://a.example/", "B");
  shell_.settle();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "could not record browsing history: Browser database is unavailable\n");
  EXPECT_TRUE(shell_.events().empty());
  EXPECT_EQ(get_history("main", empty).message(), "Browser database is unavailable");
  EXPECT_EQ(reload_bookmarks(shell_, empty).message(), "Browser database is unavailable");
}

TEST_F(StorageCommandsTest, ClearHistoryKeepsFaviconsAndTellsEveryWindow) {
  REQUIRE_SQLITE3_SHELL();
  record_history_visit(shell_, state_, "https://a.example/", "A");
  shell_.settle();
  {
    auto held = state_.database->lock();
    ASSERT_TRUE(database::save_page_favicon(***held, "https://a.example/", "i", std::nullopt, std::nullopt).ok());
  }
  shell_.clear_events();
  ASSERT_TRUE(clear_history(shell_, "main", state_).ok());
  EXPECT_TRUE(get_history("main", state_)->empty());
  EXPECT_EQ(cache_size(), 0u);
  for (const auto& event : shell_.events_named(kHistoryChangedEvent)) EXPECT_EQ(event.payload_json, "[]");
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "main"}));
  EXPECT_EQ(sql("SELECT count(*) FROM favicons;"), "1\n");
  // Clearing an empty history succeeds the same way.
  ASSERT_TRUE(clear_history(shell_, "main", state_).ok());
}

TEST_F(StorageCommandsTest, ClearHistoryWithPoisonedCache) {
  record_history_visit(shell_, state_, "https://a.example/", "A");
  shell_.settle();
  shell_.clear_events();
  poison(state_.history);
  EXPECT_EQ(clear_history(shell_, "main", state_).message(), "History is unavailable");
  EXPECT_TRUE(get_history("main", state_)->empty());
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(StorageCommandsTest, ClearBrowsingDataAsksEveryTabWebviewOnce) {
  REQUIRE_SQLITE3_SHELL();
  add_page("browser-window-2", "page-", false);
  record_history_visit(shell_, state_, "https://a.example/", "A");
  shell_.settle();
  ASSERT_TRUE(save_bookmarks("main", state_, {Bookmark{"b", "B", "https://b/", std::nullopt, "data:image/png;base64,AA=="}}).ok());
  shell_.clear_events();
  ASSERT_EQ(shell_.call("browser-window-2", "clear_browsing_data"), (shell::testing::CallOutcome{true, "null"}));
  for (const char* label : {"page-tab-1", "page-tab-2", "page-tab-3", "page-"}) {
    EXPECT_EQ(shell_.webview_record(label)->clear_browsing_data_count(), 1) << label;
  }
  for (const char* label : {"main", "browser-window-2", "address-suggestions-main"}) {
    EXPECT_EQ(shell_.webview_record(label)->clear_browsing_data_count(), 0) << label;
  }
  EXPECT_TRUE(get_history("main", state_)->empty());
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "main"}));
  EXPECT_EQ(sql("SELECT (SELECT count(*) FROM bookmarks) || '/' || (SELECT count(*) FROM favicons);"), "1/1\n");
}

}  // namespace
}  // namespace zelo::commands

// Visits and titles go through the write queue; the windows hear of the
// history once per burst of changes, with the latest list, and only when the
// list changed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/history/history_service.h"
#include "commands/history/history_commands.h"
#include "records/history_json.h"
#include "storage_commands_fixture.h"

namespace zelo::commands {
namespace {

using browser::kHistoryChangedEvent;
using browser::record_history_visit;
using browser::update_history_title;

class HistoryRefreshTest : public StorageCommandsTest {
 protected:
  // The payloads of "browser://history-changed" that reached `main`.
  std::vector<std::string> main_payloads() {
    std::vector<std::string> payloads;
    for (const auto& event : shell_.events_named(kHistoryChangedEvent)) {
      if (event.target == "main") payloads.push_back(event.payload_json);
    }
    return payloads;
  }
  std::string listed_json() { return records::serialize_history_entries(*get_history("main", state_)); }
};

TEST_F(HistoryRefreshTest, ABurstOfTitleChangesEndsInOneEventWithTheLatestList) {
  record_history_visit(shell_, state_, "https://a.example/", "Loading");
  shell_.settle();
  ASSERT_EQ(main_payloads().size(), 1u);
  shell_.clear_events();

  {
    // The store is busy meanwhile: the whole burst is queued before a write
    // ends, however slowly this thread runs.
    auto busy = state_.database->lock();
    for (int frame = 0; frame < 300; ++frame) {
      update_history_title(shell_, state_, "https://a.example/", "Frame " + std::to_string(frame));
    }
  }
  shell_.settle();
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "main"}));
  ASSERT_EQ(main_payloads().size(), 1u);
  EXPECT_NE(main_payloads().front().find(R"("title":"Frame 299")"), std::string::npos);
  EXPECT_EQ(main_payloads().front(), listed_json());
  EXPECT_EQ(records::serialize_history_entries(**state_.history->lock()), listed_json());
}

TEST_F(HistoryRefreshTest, NothingIsSentWhenTheListedRowsDidNotChange) {
  record_history_visit(shell_, state_, "https://a.example/", "A");
  shell_.settle();
  shell_.clear_events();

  struct Case {
    const char* what;
    const char* url;
    const char* title;
  };
  for (const Case& c : {Case{"a page never visited", "https://never.example/", "N"},
                        Case{"the title it has", "https://a.example/", "A"}}) {
    update_history_title(shell_, state_, c.url, c.title);
    shell_.settle();
    EXPECT_TRUE(shell_.events_named(kHistoryChangedEvent).empty()) << c.what;
  }

  update_history_title(shell_, state_, "https://a.example/", "A, retitled");
  shell_.settle();
  EXPECT_EQ(main_payloads().size(), 1u);
}

TEST_F(HistoryRefreshTest, VisitsAndTitlesAreWrittenInTheOrderTheyCame) {
  // A title is written to the newest visit of its page as it is when the
  // title comes: out of order it would land on another visit or on none.
  record_history_visit(shell_, state_, "https://a.example/", "");
  update_history_title(shell_, state_, "https://a.example/", "A first");
  record_history_visit(shell_, state_, "https://b.example/", "B");
  record_history_visit(shell_, state_, "https://a.example/", "");
  update_history_title(shell_, state_, "https://a.example/", "A again");
  update_history_title(shell_, state_, "https://b.example/", "B retitled");
  record_history_visit(shell_, state_, "https://c.example/", "C");
  shell_.settle();
  auto listed = get_history("main", state_);
  ASSERT_TRUE(listed.ok()) << listed.message();
  std::vector<std::string> rows;
  for (const auto& entry : *listed) rows.push_back(entry.id + " " + entry.url + " " + entry.title);
  EXPECT_EQ(rows, (std::vector<std::string>{"4 https://c.example/ C", "3 https://a.example/ A again",
                                            "2 https://b.example/ B retitled", "1 https://a.example/ A first"}));
  ASSERT_FALSE(main_payloads().empty());
  EXPECT_EQ(main_payloads().back(), listed_json());
}

TEST_F(HistoryRefreshTest, ClearingTakesVisitsStillQueuedAndEndsWithTheEmptyList) {
  for (int i = 0; i < 20; ++i) {
    record_history_visit(shell_, state_, "https://a.example/" + std::to_string(i), "A");
  }
  ASSERT_EQ(shell_.call("main", "clear_history"), (shell::testing::CallOutcome{true, "null"}));
  shell_.settle();
  EXPECT_TRUE(get_history("main", state_)->empty());
  ASSERT_FALSE(main_payloads().empty());
  EXPECT_EQ(main_payloads().back(), "[]");
  EXPECT_EQ(cache_size(), 0u);
}

}  // namespace
}  // namespace zelo::commands

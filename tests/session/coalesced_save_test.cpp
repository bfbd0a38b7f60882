/*
 * Checks that session changes are gathered into one delayed write of session.json, and that
 * waiting writes can be forced out when the program ends. Each test changes the shared browser
 * state, asks for a save, lets the shell run its waiting tasks or flushes directly, and then reads
 * the file back. Failed writes must leave the way open for the next request.
 */
#include "session/coalesced_save.h"

#include <gtest/gtest.h>

#include <string>

#include "browser_state/database/connection.h"
#include "browser/history/history_service.h"
#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/tab_records.h"
#include "database_fixture.h"
#include "records/session_json.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::session {
namespace {

using testing_support::read_file;
using testing_support::TempDir;

// Work asked for stays in shell_ until settle(), which lets a test look at the state between
// request and write. SetUp must give the state its path and one tab first, as set_url changes the
// front tab.
class CoalescedSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    **state_.session_path->lock() = path();
    (*state_.tabs->lock())->push_back(browser::new_tab_record("tab-1", "https://a.test/", true));
  }
  std::filesystem::path path() const { return dir_ / "session.json"; }
  void set_url(const std::string& url) { (*state_.tabs->lock())->front().url = url; }
  // An unreadable file is recorded as a test failure and gives an empty string, so the caller's
  // comparison fails as well instead of crashing.
  std::string saved_url() const {
    auto session = records::read_persisted_session(read_file(path()));
    EXPECT_TRUE(session.ok()) << session.message();
    return session && !session->tabs.empty() ? session->tabs.front().url : std::string();
  }

  // Declared first and so destroyed last, after the state that has files open inside it.
  TempDir dir_;
  shell::testing::InMemoryShell shell_;
  browser::BrowserState state_ = browser::BrowserState::create();
};

TEST_F(CoalescedSaveTest, ABurstOfChangesIsWrittenOnceWithTheLatestState) {
  int scheduled = 0;
  for (int i = 0; i < 1000; ++i) {
    set_url("https://a.test/step/" + std::to_string(i));
    // Only the request that schedules a write returns true, so 1000 requests add up to 1. The
    // address saved is that of step 999, which shows the state is read at writing time, not when
    // the save was requested.
    scheduled += save_session_soon(shell_, state_) ? 1 : 0;
  }
  EXPECT_EQ(scheduled, 1);
  shell_.settle();
  EXPECT_EQ(saved_url(), "https://a.test/step/999");

  // The next change after the write schedules a write of its own.
  set_url("https://a.test/later");
  EXPECT_TRUE(save_session_soon(shell_, state_));
  shell_.settle();
  EXPECT_EQ(saved_url(), "https://a.test/later");
}

TEST_F(CoalescedSaveTest, AWaitingSaveIsWrittenAtOnceWhenTheProgramEnds) {
  // With nothing waiting, the flush reports false and creates no file.
  EXPECT_FALSE(flush_scheduled_session_save(state_));
  EXPECT_FALSE(std::filesystem::exists(path()));

  ASSERT_TRUE(save_session_soon(shell_, state_));
  EXPECT_TRUE(flush_scheduled_session_save(state_));
  EXPECT_EQ(saved_url(), "https://a.test/");

  // The task that was waiting finds nothing left to write.
  std::filesystem::remove(path());
  shell_.settle();
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(CoalescedSaveTest, EverythingPagesQueuedIsWrittenWhenTheProgramEnds) {
  auto opened = database::open_browser_database(dir_ / "browser.sqlite");
  ASSERT_TRUE(opened.ok()) << opened.message();
  **state_.database->lock() = std::move(opened).value();
  std::vector<std::string> urls;
  for (int i = 0; i < 50; ++i) {
    urls.push_back("https://a.test/visit/" + std::to_string(i));
    browser::record_history_visit(shell_, state_, urls.back(), "Visit");
  }
  set_url("https://a.test/last");
  ASSERT_TRUE(save_session_soon(shell_, state_));

  // No settle() comes before this call, so the 50 visits and the session must both be written by
  // the flush itself.
  flush_page_writes(state_);
  EXPECT_EQ(saved_url(), "https://a.test/last");
  auto listed = browser::load_history(state_);
  ASSERT_TRUE(listed.ok()) << listed.message();
  std::vector<std::string> stored;
  // The history lists the newest visit first. Walking it backwards gives the order of visiting,
  // which must survive even when visits share a timestamp.
  for (auto entry = listed->rbegin(); entry != listed->rend(); ++entry) stored.push_back(entry->url);
  EXPECT_EQ(stored, urls);
}

TEST_F(CoalescedSaveTest, FailuresAreDroppedAndTheNextRequestTriesAgain) {
  std::filesystem::create_directories(path());  // the target is a folder: the rename fails
  ASSERT_TRUE(save_session_soon(shell_, state_));
  shell_.settle();
  EXPECT_TRUE(std::filesystem::is_directory(path()));

  // Removes the folder, which works only because it is empty. The request after it returns true,
  // so the failed write did not leave a save marked as waiting.
  std::filesystem::remove(path());
  EXPECT_TRUE(save_session_soon(shell_, state_));
  shell_.settle();
  EXPECT_EQ(saved_url(), "https://a.test/");
}

}  // namespace
}  // namespace zelo::session

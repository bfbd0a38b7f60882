/*
 * Checks who moves committed pages from SQLite's write-ahead log into the database file. A commit
 * just appends to the log; once the log is long enough, a checkpoint is handed to the write queue,
 * which does the copying on another thread. The tests see this from file sizes: the log grows
 * while the queue is held, and the database file grows after the queue has been flushed.
 */
#include "browser_state/database/checkpoints.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

#include "browser_state/write_queue.h"
#include "database_fixture.h"
#include "shell/task_runtime.h"

namespace zelo::database {
namespace {

using testing_support::TempDir;

class CheckpointsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = open_browser_database(path());
    ASSERT_TRUE(opened.ok()) << opened.message();
    connection_.emplace(std::move(opened).value());
  }
  // Queued tasks may still be using the database, so they must finish before the fixture's members
  // are destroyed.
  void TearDown() override { tasks_.wait_idle(); }

  std::filesystem::path path() const { return dir_ / "browser.sqlite"; }
  std::uintmax_t size_of(const std::string& suffix) const {
    return std::filesystem::file_size(path().native() + suffix);
  }
  // About `pages` pages of new visits, one commit per page.
  void commit_pages(int pages) {
    // 3500 characters nearly fill a page of 4096 bytes, so two such rows do not fit on one.
    const std::string title(3500, 't');
    for (int i = 0; i < pages; ++i) {
      auto insert = Statement::prepare(
          *connection_, "INSERT INTO history_visits(url, title, visited_at) VALUES (?1, ?2, 1)");
      ASSERT_TRUE(insert.ok());
      insert->bind_text(1, "https://a.test/" + std::to_string(i)).bind_text(2, title);
      ASSERT_TRUE(insert->run().ok());
    }
  }
  // Holds the queue until the returned promise is kept.
  std::shared_ptr<std::promise<void>> hold_queue() {
    auto release = std::make_shared<std::promise<void>>();
    // The queue runs its tasks in order, so this waiting task blocks those behind it. The future
    // is shared because the closure must be copyable. If a test ends early, dropping the promise
    // also wakes the waiter.
    writes_->enqueue(tasks_, [held = release->get_future().share()] { held.wait(); });
    return release;
  }

  TempDir dir_;
  shell::TaskRuntime tasks_;
  std::shared_ptr<browser::WriteQueue> writes_ = std::make_shared<browser::WriteQueue>();
  std::optional<Connection> connection_;
};

TEST_F(CheckpointsTest, CommitsNeitherSyncNorCheckpointTheQueueDoes) {
  auto synchronous = Statement::prepare(*connection_, "PRAGMA synchronous");
  ASSERT_TRUE(synchronous.ok());
  ASSERT_TRUE(synchronous->step().ok());
  EXPECT_EQ(synchronous->integer(0).value(), 1) << "synchronous=NORMAL";

  queue_checkpoints(*connection_, path(),
                    [this](std::function<void()> checkpoint) { writes_->enqueue(tasks_, std::move(checkpoint)); });
  const std::uintmax_t empty_database = size_of("");
  // Holding the queue before the commits keeps a checkpoint from slipping in before the sizes are
  // compared.
  auto release = hold_queue();
  // One and a half times the threshold, so a checkpoint is surely due.
  commit_pages(3 * kCheckpointPages / 2);
  // Everything is still in the log: the committing thread checkpointed nothing.
  EXPECT_EQ(size_of(""), empty_database);
  EXPECT_GT(size_of("-wal"), std::uintmax_t{4096} * kCheckpointPages);

  release->set_value();
  writes_->flush();
  EXPECT_GT(size_of(""), std::uintmax_t{4096} * kCheckpointPages);

  // Moved into its slot, the connection keeps its checkpoints.
  DatabaseSlot slot;
  **slot.lock() = std::move(connection_);
  // Taken anew, because the second round must show growth beyond what the first checkpoint already
  // copied.
  const std::uintmax_t checkpointed = size_of("");
  auto held = slot.lock();
  connection_ = std::move(**held);
  commit_pages(2 * kCheckpointPages);
  writes_->flush();
  EXPECT_GT(size_of(""), checkpointed + std::uintmax_t{4096} * kCheckpointPages);
}

}  // namespace
}  // namespace zelo::database

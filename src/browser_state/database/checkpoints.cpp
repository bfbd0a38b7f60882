#include "browser_state/database/checkpoints.h"

#include <atomic>
#include <iostream>
#include <memory>
#include <optional>
#include <utility>

namespace zelo::database {
namespace {

class Checkpoints {
 public:
  explicit Checkpoints(std::filesystem::path path) : path_(std::move(path)) {}

  // True when this call is the one that must queue a checkpoint.
  bool claim() { return !queued_.exchange(true); }

  // Runs in the write queue, one write at a time.
  void run() {
    // Cleared first: a commit made meanwhile queues the next checkpoint.
    queued_.store(false);
    if (!own_) {
      auto opened = open_further_connection(path_);
      if (!opened) return report(opened.message());
      // A connection knows the database is in WAL mode once it has read it.
      if (auto read = opened->execute("SELECT 1 FROM sqlite_master LIMIT 1"); !read) {
        return report(read.message());
      }
      own_.emplace(std::move(opened).value());
    }
    const int code =
        sqlite3_wal_checkpoint_v2(own_->handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
    // Busy: another checkpoint is under way, the next commit asks again.
    if (code != SQLITE_OK && (code & 0xFF) != SQLITE_BUSY) report(own_->error_message());
  }

 private:
  static void report(const std::string& reason) {
    std::cerr << "could not checkpoint the browser database: " << reason << "\n";
  }

  const std::filesystem::path path_;
  std::optional<Connection> own_;
  std::atomic<bool> queued_{false};
};

}  // namespace

void queue_checkpoints(Connection& connection, std::filesystem::path path, CheckpointQueue queue) {
  auto checkpoints = std::make_shared<Checkpoints>(std::move(path));
  connection.set_log_listener([checkpoints, queue = std::move(queue)](int pages) {
    if (pages < kCheckpointPages || !checkpoints->claim()) return;
    queue([checkpoints] { checkpoints->run(); });
  });
}

}  // namespace zelo::database

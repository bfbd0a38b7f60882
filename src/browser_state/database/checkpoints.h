#pragma once

// The database's checkpoints, taken off the connection everyone shares.
//
// That connection commits without syncing (synchronous=NORMAL in WAL mode):
// a commit only appends to the write-ahead log. What still syncs is the
// checkpoint that copies the log back into the database, which SQLite would
// run on whichever thread committed, holding the connection's lock. Here a
// commit that leaves the log at `kCheckpointPages` pages or more queues a
// checkpoint in the write queue instead, and the queue runs it on a further
// connection of its own: its syncs happen on no thread that committed and
// hold no lock that anyone else waits for. (The program hands them to its
// write queue, `BrowserState::writes`.)

#include <filesystem>
#include <functional>

#include "browser_state/database/connection.h"

namespace zelo::database {

// SQLite's own threshold for its automatic checkpoints.
inline constexpr int kCheckpointPages = 1000;

// Hands a job to the queue that runs it later, in order, one at a time, on a
// thread that commits nothing at that moment.
using CheckpointQueue = std::function<void(std::function<void()> job)>;

// Makes the checkpoints of `connection`, open on the database at `path`, run
// in `queue`. A checkpoint that cannot run (its connection does not open, or
// SQLite fails it) writes one line to standard error, "could not checkpoint
// the browser database: " and the reason; the next commit over the threshold
// tries again.
void queue_checkpoints(Connection& connection, std::filesystem::path path, CheckpointQueue queue);

}  // namespace zelo::database

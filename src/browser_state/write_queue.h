#pragma once

// The writes of the browser's own files go through one queue and run one at
// a time, in the order they were queued, on a task of the application's task
// run time: the session saves of commands and pages, history visits and
// titles, and the history refreshes that follow them. A command or a page
// that changes what is stored never waits for a disk sync on the event-loop
// thread.
//
// The queue takes no lock of `BrowserState`; each write takes the locks it
// needs itself. A write must not wait for the main thread, which may be
// waiting for the queue (`flush` at exit).

#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "shell/task_runtime.h"

namespace zelo::browser {

class WriteQueue : public std::enable_shared_from_this<WriteQueue> {
 public:
  using Write = std::function<void()>;

  // Queues `write` behind every write queued before it.
  void enqueue(shell::TaskRuntime& tasks, Write write);
  // The same, for a write that supersedes an earlier one with the same key:
  // when the write queued last has that key and has not started, this one
  // takes its place (a title that changes every frame is written once per
  // turn of the queue, with its latest text).
  void enqueue_replacing(shell::TaskRuntime& tasks, std::string key, Write write);

  // Runs every write queued so far, after the one running now, and returns
  // when none is left. The program calls it before it ends; the writes then
  // run on the calling thread.
  void flush();

 private:
  struct Queued {
    std::optional<std::string> key;
    Write write;
  };

  void push(shell::TaskRuntime& tasks, Queued queued, bool replace_last);
  // Runs queued writes until none is left; one caller at a time.
  void run_queued();

  std::mutex mutex_;
  std::condition_variable runner_done_;
  std::deque<Queued> queue_;
  bool task_pending_ = false;  // a task was started and has not begun yet
  bool running_ = false;       // some thread is running writes
};

}  // namespace zelo::browser

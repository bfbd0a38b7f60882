#pragma once

// Background work of the back end: command tasks, waits for page scripts and
// for the UI, keyboard-shortcut actions.
//
// Each task runs on a worker thread of a pool that grows whenever a task
// arrives and no worker is idle, so a task that blocks (waiting for a page
// script, for the main thread, for a reply) never keeps another task from
// starting. Tasks never run on the main thread.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace zelo::shell {

class TaskRuntime {
 public:
  TaskRuntime() = default;
  // Waits for the tasks that have started and drops those not started.
  ~TaskRuntime();
  TaskRuntime(const TaskRuntime&) = delete;
  TaskRuntime& operator=(const TaskRuntime&) = delete;

  // Starts `task` on a worker. Nobody waits for it and nothing cancels it.
  // An exception that escapes a task is written to standard error.
  void spawn(std::function<void()> task);

  // Waits until no task is queued or running.
  void wait_idle();
  // Whether no task is queued or running now.
  bool idle() const;

  // The number of worker threads made so far.
  std::size_t worker_count() const;

 private:
  void work();

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::vector<std::thread> workers_;
  std::size_t waiting_workers_ = 0;
  std::size_t running_ = 0;
  bool stopping_ = false;
};

}  // namespace zelo::shell

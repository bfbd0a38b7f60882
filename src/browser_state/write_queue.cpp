/*
 * Runs queued writes one at a time in queue order, on a spawned task or on the thread that calls
 * flush. Both ways end in run_queued, where running_ admits a single runner.
 */
#include "browser_state/write_queue.h"

#include <cstdio>
#include <exception>
#include <utility>

namespace zelo::browser {

void WriteQueue::enqueue(shell::TaskRuntime& tasks, Write write) {
  push(tasks, Queued{std::nullopt, std::move(write)}, false);
}

void WriteQueue::enqueue_replacing(shell::TaskRuntime& tasks, std::string key, Write write) {
  push(tasks, Queued{std::move(key), std::move(write)}, true);
}

void WriteQueue::push(shell::TaskRuntime& tasks, Queued queued, bool replace_last) {
  std::lock_guard lock(mutex_);
  // Only the last entry is compared, which keeps the order: with keys a, b waiting, a new a goes
  // behind b.
  if (replace_last && !queue_.empty() && queue_.back().key == queued.key) {
    queue_.back() = std::move(queued);
    return;
  }
  queue_.push_back(std::move(queued));
  // A running runner takes this write too before it stops.
  if (running_ || task_pending_) return;
  task_pending_ = true;
  tasks.spawn([self = shared_from_this()] {
    {
      std::lock_guard begun(self->mutex_);
      self->task_pending_ = false;
    }
    self->run_queued();
  });
}

void WriteQueue::flush() { run_queued(); }

void WriteQueue::run_queued() {
  std::unique_lock lock(mutex_);
  // A write must not call flush, as it would wait here for itself to finish.
  runner_done_.wait(lock, [this] { return !running_; });
  running_ = true;
  while (!queue_.empty()) {
    Write write = std::move(queue_.front().write);
    queue_.pop_front();
    lock.unlock();
    try {
      write();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "a queued write ended abnormally: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "a queued write ended abnormally\n");
    }
    // Frees what the write captured before the mutex is taken again.
    write = nullptr;
    lock.lock();
  }
  running_ = false;
  runner_done_.notify_all();
}

}  // namespace zelo::browser

/*
 * Runs tasks in queue order on a pool of threads, with all shared state under one mutex that a
 * worker releases only while its task runs. Spawning compares the number of waiting workers with
 * the queue length to decide between waking a thread and making one. Threads go back to waiting
 * after each task and end only when the destructor stops and joins them.
 */
#include "shell/task_runtime.h"

#include <cstdio>
#include <exception>

namespace zelo::shell {

TaskRuntime::~TaskRuntime() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    queue_.clear();
  }
  wake_.notify_all();
  for (auto& worker : workers_) worker.join();
}

void TaskRuntime::spawn(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopping_) return;
  queue_.push_back(std::move(task));
  // Every queued task needs a worker of its own that is free now.
  if (waiting_workers_ < queue_.size()) {
    // A worker that was notified but has not yet woken still counts as waiting. With one such
    // worker and one task queued, a second push makes the queue 2, and 1 < 2 starts a new thread.
    workers_.emplace_back([this] { work(); });
  } else {
    wake_.notify_one();
  }
}

void TaskRuntime::wait_idle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && running_ == 0; });
}

bool TaskRuntime::idle() const {
  std::lock_guard lock(mutex_);
  return queue_.empty() && running_ == 0;
}

std::size_t TaskRuntime::worker_count() const {
  std::lock_guard lock(mutex_);
  return workers_.size();
}

void TaskRuntime::work() {
  std::unique_lock lock(mutex_);
  for (;;) {
    ++waiting_workers_;
    wake_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
    --waiting_workers_;
    if (stopping_ && queue_.empty()) return;
    auto task = std::move(queue_.front());
    queue_.pop_front();
    ++running_;
    lock.unlock();
    try {
      task();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "background task ended abnormally: %s\n", error.what());
    } catch (...) {
      std::fprintf(stderr, "background task ended abnormally\n");
    }
    // Destroys the task's captures while the lock is free and the task still counts as running, so
    // their destructors may call spawn, and wait_idle returns only after they are gone.
    task = nullptr;
    lock.lock();
    --running_;
    if (queue_.empty() && running_ == 0) idle_.notify_all();
  }
}

}  // namespace zelo::shell

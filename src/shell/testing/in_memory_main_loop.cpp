// The main thread's queue of work, and the pumping that runs it.

#include "shell/testing/in_memory_shell.h"

#include <cassert>
#include <future>
#include <utility>

namespace zelo::shell::testing {

bool InMemoryShell::is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

void InMemoryShell::run_on_main(std::function<void()> work) {
  // Work queued from the main thread and then waited for here would never run, since this thread
  // is the one that pumps. It is therefore called directly.
  if (is_main_thread()) {
    work();
    return;
  }
  std::promise<void> done;
  auto finished = done.get_future();
  // Capturing by reference is sound because finished.get() keeps this frame alive until the job
  // has ended. An exception from the work is carried over and thrown again in the calling thread.
  post_to_main([&] {
    try {
      work();
      done.set_value();
    } catch (...) {
      done.set_exception(std::current_exception());
    }
  });
  finished.get();
}

void InMemoryShell::post_to_main(std::function<void()> work) {
  {
    std::lock_guard lock(queue_mutex_);
    queue_.push_back(std::move(work));
  }
  queue_changed_.notify_all();
}

void InMemoryShell::post_to_main_after(std::chrono::milliseconds delay, std::function<void()> work) {
  {
    std::lock_guard lock(queue_mutex_);
    delayed_.emplace(std::chrono::steady_clock::now() + delay, std::move(work));
  }
  queue_changed_.notify_all();
}

std::size_t InMemoryShell::pump() {
  assert(is_main_thread());
  std::size_t ran = 0;
  for (;;) {
    std::function<void()> job;
    {
      std::lock_guard lock(queue_mutex_);
      const auto now = std::chrono::steady_clock::now();
      // Work that is due joins behind what is already queued: with A queued and B just due, A runs
      // first. The clock is read again for each job, so work falling due during a pump still runs
      // in it.
      while (!delayed_.empty() && delayed_.begin()->first <= now) {
        queue_.push_back(std::move(delayed_.begin()->second));
        delayed_.erase(delayed_.begin());
      }
      if (queue_.empty()) return ran;
      job = std::move(queue_.front());
      queue_.pop_front();
    }
    // Runs without the queue lock, so a job may post more work, which this same loop then picks
    // up.
    job();
    ++ran;
  }
}

bool InMemoryShell::pump_until(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    pump();
    if (done()) return true;
    std::unique_lock lock(queue_mutex_);
    // Checked after pumping, so even a limit of 0 ms pumps once and tests the condition once.
    if (std::chrono::steady_clock::now() >= deadline) return false;
    // The 2 ms cap matters because `done` can become true, or delayed work fall due, without the
    // queue changing.
    queue_changed_.wait_for(lock, std::chrono::milliseconds(2), [this] { return !queue_.empty(); });
  }
}

void InMemoryShell::settle(std::chrono::milliseconds limit) {
  pump_until(
      [this] {
        // The tasks are checked before the queue: a task posts its work before it ends, so once
        // none is left the queue check sees all they posted. Delayed work not yet due does not
        // count, and running out of time is not reported.
        if (!tasks_ || !tasks_->idle()) return false;
        std::lock_guard lock(queue_mutex_);
        return queue_.empty();
      },
      limit);
}

}  // namespace zelo::shell::testing

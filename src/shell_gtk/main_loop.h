#pragma once

// Hand-off to the GLib main loop of the main thread. Work posted from a
// worker runs later on the main loop; a caller that must wait for it waits on
// its own thread, never on the main thread (work asked for there runs at
// once). Once the loop has ended, nothing runs any more and waiting callers
// are released.

#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace zelo::shell::gtk {

class MainLoopHandoff {
 public:
  // The calling thread becomes the main thread.
  MainLoopHandoff();

  bool is_main_thread() const { return std::this_thread::get_id() == main_thread_; }

  // Queues `work` for the main loop; never waits. Dropped once the loop ended.
  void post(std::function<void()> work);
  // Queues `work` for the main loop once `milliseconds` have passed.
  void post_after(unsigned milliseconds, std::function<void()> work);

  // Runs `work` on the main thread and returns when it has run: at once on
  // the main thread, else posted and waited for. An exception from `work` is
  // rethrown here. Answers false when the loop has ended and `work` never ran.
  bool run(const std::function<void()>& work);

  // The loop has ended: releases every waiting caller; later work is dropped.
  void close();

 private:
  std::thread::id main_thread_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool closed_ = false;
};

}  // namespace zelo::shell::gtk

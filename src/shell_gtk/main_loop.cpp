/*
 * Wraps each piece of work in a heap-allocated function that a one-shot GLib source runs and then
 * frees. One mutex guards the closed flag and the results of waiting callers; run() builds on
 * post() and sleeps on the condition variable until its work is done or close() wakes it.
 */
#include "shell_gtk/main_loop.h"

#include <glib.h>

#include <exception>
#include <memory>

namespace zelo::shell::gtk {
namespace {

gboolean run_posted(gpointer data) {
  (*static_cast<std::function<void()>*>(data))();
  return G_SOURCE_REMOVE;
}

void delete_posted(gpointer data) { delete static_cast<std::function<void()>*>(data); }

}  // namespace

MainLoopHandoff::MainLoopHandoff() : main_thread_(std::this_thread::get_id()) {}

void MainLoopHandoff::post(std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
  }
  g_idle_add_full(G_PRIORITY_DEFAULT, run_posted, new std::function<void()>(std::move(work)),
                  delete_posted);
}

void MainLoopHandoff::post_after(unsigned milliseconds, std::function<void()> work) {
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
  }
  g_timeout_add_full(G_PRIORITY_DEFAULT, milliseconds, run_posted,
                     new std::function<void()>(std::move(work)), delete_posted);
}

bool MainLoopHandoff::run(const std::function<void()>& work) {
  if (is_main_thread()) {
    work();
    return true;
  }
  struct Pending {
    bool done = false;
    std::exception_ptr failure;
  };
  // Shared with the posted work, because a caller released by close() can return before that work
  // is run or freed.
  auto pending = std::make_shared<Pending>();
  {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
  }
  post([this, pending, work] {
    std::exception_ptr failure;
    try {
      work();
    } catch (...) {
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex_);
    pending->failure = failure;
    pending->done = true;
    finished_.notify_all();
  });
  std::unique_lock lock(mutex_);
  finished_.wait(lock, [&] { return pending->done || closed_; });
  // Tests `done` and not `closed_`: work that finished just before the loop closed still counts as
  // run.
  if (!pending->done) return false;
  if (pending->failure) std::rethrow_exception(pending->failure);
  return true;
}

void MainLoopHandoff::close() {
  std::lock_guard lock(mutex_);
  closed_ = true;
  finished_.notify_all();
}

}  // namespace zelo::shell::gtk

#include "browser_state/write_queue.h"

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "shell/task_runtime.h"

namespace zelo::browser {
namespace {

class WriteQueueTest : public ::testing::Test {
 protected:
  WriteQueue::Write record(std::string name) {
    return [this, name = std::move(name)] {
      std::lock_guard lock(mutex_);
      done_.push_back(name);
    };
  }
  std::vector<std::string> done() {
    std::lock_guard lock(mutex_);
    return done_;
  }

  shell::TaskRuntime tasks_;
  std::shared_ptr<WriteQueue> queue_ = std::make_shared<WriteQueue>();
  std::mutex mutex_;
  std::vector<std::string> done_;
};

TEST_F(WriteQueueTest, WritesRunInTheOrderQueuedOffTheCallersThread) {
  std::promise<bool> on_caller_thread;
  const auto caller = std::this_thread::get_id();
  queue_->enqueue(tasks_, [&] { on_caller_thread.set_value(std::this_thread::get_id() == caller); });
  std::vector<std::string> expected;
  for (int i = 0; i < 200; ++i) {
    queue_->enqueue(tasks_, record(std::to_string(i)));
    expected.push_back(std::to_string(i));
  }
  EXPECT_FALSE(on_caller_thread.get_future().get());
  tasks_.wait_idle();
  EXPECT_EQ(done(), expected);
}

TEST_F(WriteQueueTest, FlushReturnsOnlyWhenEveryQueuedWriteRan) {
  for (int round = 0; round < 20; ++round) {
    std::vector<std::string> expected = done();
    for (int i = 0; i < 10; ++i) {
      const std::string name = std::to_string(round) + "." + std::to_string(i);
      queue_->enqueue(tasks_, record(name));
      expected.push_back(name);
    }
    queue_->flush();
    EXPECT_EQ(done(), expected) << round;
  }
  tasks_.wait_idle();
}

TEST_F(WriteQueueTest, ALaterWriteReplacesOnlyTheLastQueuedOneWithItsKey) {
  std::promise<void> open;
  std::shared_future<void> gate = open.get_future().share();
  queue_->enqueue(tasks_, [gate] { gate.wait(); });  // holds the writer: nothing below starts
  queue_->enqueue_replacing(tasks_, "title a", record("a1"));
  queue_->enqueue_replacing(tasks_, "title a", record("a2"));
  queue_->enqueue_replacing(tasks_, "title b", record("b1"));
  queue_->enqueue_replacing(tasks_, "title a", record("a3"));  // behind b: queued as well
  queue_->enqueue(tasks_, record("visit a"));
  queue_->enqueue_replacing(tasks_, "title a", record("a4"));  // behind the visit: kept apart
  open.set_value();
  queue_->flush();
  EXPECT_EQ(done(), (std::vector<std::string>{"a2", "b1", "a3", "visit a", "a4"}));
}

TEST_F(WriteQueueTest, AWriteThatThrowsLeavesTheQueueWorking) {
  ::testing::internal::CaptureStderr();
  queue_->enqueue(tasks_, [] { throw std::runtime_error("disk on fire"); });
  queue_->enqueue(tasks_, record("after"));
  queue_->flush();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a queued write ended abnormally: disk on fire\n");
  EXPECT_EQ(done(), std::vector<std::string>{"after"});
}

}  // namespace
}  // namespace zelo::browser

/*
 * Checks that a guarded value is handed out until an exception leaves a locked section, after
 * which lock() gives nothing.
 */
#include "base/guarded.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace zelo {
namespace {

TEST(Guarded, HandsOutTheValueWhileHealthy) {
  Guarded<std::vector<int>> numbers;
  numbers.lock().value()->push_back(1);
  numbers.lock().value()->push_back(2);
  auto lock = numbers.lock();
  ASSERT_TRUE(lock.has_value());
  EXPECT_EQ(**lock, (std::vector<int>{1, 2}));
}

TEST(Guarded, AnExceptionLeavingALockedSectionPoisonsIt) {
  Guarded<int> counter(5);
  // The inner braces make the lock die during unwinding, which is the moment it poisons the value.
  EXPECT_THROW(
      {
        auto lock = counter.lock();
        **lock = 6;
        throw std::runtime_error("half-done");
      },
      std::runtime_error);
  EXPECT_TRUE(counter.is_poisoned());
  EXPECT_FALSE(counter.lock().has_value());
}

TEST(Guarded, ALockTakenDuringUnwindingIsNotPoisonedByThatException) {
  Guarded<int> counter(1);
  struct TouchOnUnwind {
    Guarded<int>& guarded;
    // This lock is taken and released with the exception already in flight, so only exceptions
    // that begin under a lock count.
    ~TouchOnUnwind() { **guarded.lock() += 1; }
  };
  EXPECT_THROW(
      {
        TouchOnUnwind touch{counter};
        throw std::runtime_error("unrelated");
      },
      std::runtime_error);
  EXPECT_FALSE(counter.is_poisoned());
  EXPECT_EQ(**counter.lock(), 2);
}

}  // namespace
}  // namespace zelo

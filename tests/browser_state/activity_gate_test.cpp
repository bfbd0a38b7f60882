// The user-activity gate with a clock and inputs the test sets: every
// threshold at its exact edge.

#include "browser_state/activity_gate.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace zelo::browser {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;
using TimePoint = std::chrono::steady_clock::time_point;

const TimePoint kStart = TimePoint(seconds(1000));

struct GateTest : testing::Test {
  TimePoint now = kStart;
  ActivityGate gate{[this] { return now; }};

  static shell::UserInput input(std::uint64_t count, TimePoint at) { return {count, at}; }
};

TEST_F(GateTest, AnInputIsFreshForExactlyOneSecond) {
  struct Case {
    const char* name;
    TimePoint::duration age;
    bool fresh;
  };
  const Case cases[] = {
      {"just now", nanoseconds(0), true},
      {"1.0 s", seconds(1), true},
      {"1 s and 1 ns", seconds(1) + nanoseconds(1), false},
      {"1.001 s", milliseconds(1001), false},
      {"an instant after now counts as 0 s", -seconds(5), true},
  };
  std::uint64_t count = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    now = kStart + c.age;
    EXPECT_EQ(gate.has_recent_user_input(input(++count, kStart)), c.fresh);
  }
}

TEST_F(GateTest, NoInputYetIsNeverFresh) {
  EXPECT_FALSE(gate.has_recent_user_input(input(0, kStart)));
  EXPECT_FALSE(gate.consume_user_gesture(input(0, kStart)));
}

TEST_F(GateTest, AnInputKeepsTheInstantItHadWhenFirstSeen) {
  gate.refresh_last_input(input(1, kStart));
  now = kStart + seconds(2);
  // The same input reported with a later instant is still the old input.
  EXPECT_FALSE(gate.has_recent_user_input(input(1, now)));
  EXPECT_TRUE(gate.has_recent_user_input(input(2, now)));
}

TEST_F(GateTest, OneInputAllowsOneOpen) {
  const auto click = input(1, kStart);
  now = kStart + milliseconds(200);
  // A query before the open passes and leaves the input for the open.
  EXPECT_TRUE(gate.has_recent_user_input(click));
  EXPECT_TRUE(gate.consume_user_gesture(click));
  // The input is used up for opens and queries alike.
  EXPECT_FALSE(gate.consume_user_gesture(click));
  EXPECT_FALSE(gate.has_recent_user_input(click));
  // A new press counts again.
  EXPECT_TRUE(gate.consume_user_gesture(input(2, now)));
}

TEST_F(GateTest, AStaleInputIsNotUsedUp) {
  now = kStart + seconds(3);
  EXPECT_FALSE(gate.consume_user_gesture(input(1, kStart)));
  // Had the stale press been used up, this sample of the same press with the
  // clock turned back would be refused.
  now = kStart;
  EXPECT_TRUE(gate.consume_user_gesture(input(1, kStart)));
}

TEST_F(GateTest, FiveOpensAndTenQueriesPerTabWithinTenSeconds) {
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.rate_limit("open", "tab-1", 5)) << i;
  EXPECT_FALSE(gate.rate_limit("open", "tab-1", 5));
  // Queries of the same tab and opens of another tab count apart.
  for (int i = 0; i < 10; ++i) EXPECT_TRUE(gate.rate_limit("query", "tab-1", 10)) << i;
  EXPECT_FALSE(gate.rate_limit("query", "tab-1", 10));
  EXPECT_TRUE(gate.rate_limit("open", "tab-2", 5));
}

TEST_F(GateTest, AnActionExactlyTenSecondsOldStillCounts) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(gate.rate_limit("open", "tab-1", 5));
  now = kStart + seconds(10);
  EXPECT_FALSE(gate.rate_limit("open", "tab-1", 5));
  now = kStart + seconds(10) + nanoseconds(1);
  EXPECT_TRUE(gate.rate_limit("open", "tab-1", 5));
}

TEST_F(GateTest, ARefusedAttemptDoesNotExtendTheWindow) {
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(gate.rate_limit("open", "tab-1", 5));
  now = kStart + seconds(9);
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(gate.rate_limit("open", "tab-1", 5));
  now = kStart + seconds(10) + nanoseconds(1);
  for (int i = 0; i < 5; ++i) EXPECT_TRUE(gate.rate_limit("open", "tab-1", 5)) << i;
}

TEST_F(GateTest, ClearingATabForgetsOnlyItsOwnWindows) {
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(gate.rate_limit("open", "tab-1", 5));
    ASSERT_TRUE(gate.rate_limit("open", "tab-11", 5));
  }
  ASSERT_TRUE(gate.rate_limit("query", "tab-1", 10));
  ASSERT_TRUE(gate.rate_limit("query", "other-tab-1", 10));
  EXPECT_EQ(gate.rate_window_count(), 4u);

  gate.clear_rate_limits("tab-1");
  EXPECT_EQ(gate.rate_window_count(), 2u);
  EXPECT_TRUE(gate.rate_limit("open", "tab-1", 5));
  EXPECT_FALSE(gate.rate_limit("open", "tab-11", 5));
}

TEST(PageActionKindTest, TextsAndLimits) {
  EXPECT_EQ(page_action_kind_text(PageActionKind::kOpen), "open");
  EXPECT_EQ(page_action_kind_text(PageActionKind::kQuery), "query");
  EXPECT_EQ(page_action_limit(PageActionKind::kOpen), 5u);
  EXPECT_EQ(page_action_limit(PageActionKind::kQuery), 10u);
}

}  // namespace
}  // namespace zelo::browser

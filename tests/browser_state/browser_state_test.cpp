/*
 * Checks the state that the browser's parts share. A BrowserState is a handle: copying it copies
 * access to the same members, so a change or a poisoned lock seen through one copy shows in the
 * others. Tab numbers come from a counter in that state, which can be raised above restored
 * numbers and is drawn from by several threads at once.
 */
#include "browser_state/browser_state.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <set>
#include <thread>

#include "browser_state/tabs/list/tab_records.h"

namespace zelo::browser {
namespace {

TEST(BrowserState, CopiesShareEveryMember) {
  auto state = BrowserState::create();
  BrowserState kept = state;  // as a window's destroyed hook keeps it
  (*state.tabs->lock())->push_back(new_tab_record("tab-1", "", false));
  ASSERT_EQ((*kept.tabs->lock())->size(), 1u);
  kept.custom_context_menu_enabled->store(true);
  EXPECT_TRUE(state.custom_context_menu_enabled->load());
  **kept.launch_request->lock() = records::LaunchRequest{"https://a/", true};
  EXPECT_TRUE((*state.launch_request->lock())->has_value());
}

TEST(BrowserState, NumbersContinueAboveRestoredTabsAndNeverRepeat) {
  auto state = BrowserState::create();
  EXPECT_EQ(take_next_id(state), 1u);
  EXPECT_EQ(take_next_id(state), 2u);

  auto restored = BrowserState::create();
  // The highest value wins whatever the order: after 5, 9 and 3 the next number is 10. The
  // download counter is separate and still starts at 1.
  raise_next_id(restored, 5);
  raise_next_id(restored, 9);
  raise_next_id(restored, 3);
  EXPECT_EQ(take_next_id(restored), 10u);
  EXPECT_EQ(take_next_download_id(restored), 1u);

  std::vector<std::thread> threads;
  std::vector<std::vector<std::uint64_t>> taken(4);
  for (auto& numbers : taken) {
    threads.emplace_back([&] {
      for (int i = 0; i < 1000; ++i) numbers.push_back(take_next_id(state));
    });
  }
  // Joining first makes it safe to read the vectors the threads filled.
  for (auto& thread : threads) thread.join();
  std::set<std::uint64_t> all;
  for (auto& numbers : taken) all.insert(numbers.begin(), numbers.end());
  // Numbers 1 and 2 were taken above, so four threads with 1000 each get 3 to 4002. 4000 distinct
  // values rule out repeats, and the highest being 4002 rules out gaps.
  EXPECT_EQ(all.size(), 4000u);
  EXPECT_EQ(*all.rbegin(), 4002u);
}

TEST(BrowserState, APoisonedMemberLeavesTheOthersUsable) {
  auto state = BrowserState::create();
  try {
    auto held = state.tabs->lock();
    (*held)->push_back(new_tab_record("tab-1", "", false));
    // The lock is still held when the exception leaves the block, and releasing it during
    // unwinding is what poisons the member.
    throw std::runtime_error("a holder failed half-way");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(state.tabs->lock().has_value());
  BrowserState copy = state;
  EXPECT_FALSE(copy.tabs->lock().has_value());
  EXPECT_TRUE(state.recently_closed->lock().has_value());
  EXPECT_TRUE(state.view_bounds->lock().has_value());
}

}  // namespace
}  // namespace zelo::browser

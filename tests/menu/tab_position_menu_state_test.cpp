/*
 * Checks that copies of the state share their window positions, and what remains usable after an
 * exception under the lock.
 */
#include "menu/tab_position_menu_state.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace zelo::menu {
namespace {

TEST(TabPositionMenuState, DefaultsToLeftAndForgetsDestroyedWindows) {
  TabPositionMenuState positions;
  EXPECT_EQ(positions.position_for("main"), "left");
  ASSERT_TRUE(positions.store("main", "top").ok());
  TabPositionMenuState copy = positions;
  EXPECT_EQ(copy.position_for("main"), "top");
  copy.forget("main");
  EXPECT_EQ(positions.position_for("main"), "left");

  ASSERT_TRUE(positions.store("browser-window-2", "right").ok());
  try {
    // Unwinding with the lock held makes the state unavailable: reads fall back to "left" and
    // stores return an error.
    auto held = positions.positions->lock();
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(positions.position_for("browser-window-2"), "left");
  EXPECT_EQ(positions.store("main", "bottom").message(), "Tab position menu state is unavailable");
}

}  // namespace
}  // namespace zelo::menu

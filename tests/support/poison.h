#pragma once

// Leaves a guarded member's lock poisoned, as a holder does that throws while
// it holds the lock.

#include <stdexcept>

namespace zelo::testing_support {

template <typename Member>
void poison(const Member& member) {
  try {
    auto held = member->lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

}  // namespace zelo::testing_support

#pragma once

// The tab-strip position of each browser window ("left", "right", "top",
// "bottom"), kept in step with the View menu's check marks. One lock of its
// own, independent of BrowserState. Copies share the same map.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "base/guarded.h"
#include "base/result.h"

namespace zelo::menu {

inline constexpr std::string_view kTabPositionMenuStateUnavailable =
    "Tab position menu state is unavailable";
inline constexpr std::string_view kDefaultTabPosition = "left";

struct TabPositionMenuState {
  std::shared_ptr<Guarded<std::map<std::string, std::string, std::less<>>>> positions =
      std::make_shared<Guarded<std::map<std::string, std::string, std::less<>>>>();

  // Stores a window's position (inserting or replacing).
  Result<void> store(std::string_view window_label, std::string_view position) const;
  // The window's position; "left" when it has none or the lock is poisoned.
  std::string position_for(std::string_view window_label) const;
  // Drops a destroyed window's entry (nothing when the lock is poisoned).
  void forget(std::string_view window_label) const;
};

}  // namespace zelo::menu

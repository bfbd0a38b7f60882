#pragma once

// The split view of one browser window.

#include <cstdint>
#include <string>

namespace zelo::records {

enum class SplitOrientation : std::uint8_t {
  horizontal = 0,  // panes side by side, dividing the width
  vertical = 1,    // one above the other, dividing the height
};

struct TabSplit {
  std::string first_tab_id;   // left or top pane
  std::string second_tab_id;  // right or bottom pane
  SplitOrientation orientation = SplitOrientation::horizontal;
  std::uint8_t first_pane_percent = 50;  // 20 to 80

  friend bool operator==(const TabSplit&, const TabSplit&) = default;
};

}  // namespace zelo::records

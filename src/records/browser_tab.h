#pragma once

// A website tab as the back end keeps it, the per-window snapshot the UI
// receives, and the rectangle of a window's tab area.

#include <cstdint>
#include <string>
#include <vector>

namespace zelo::records {

// One open website tab. All windows' tabs live in one list; `window_label`
// names the window that holds the tab. `history` and `history_index` are the
// tab's own back/forward list and are never sent to the UI.
struct BrowserTab {
  std::string id;            // "tab-" followed by a number
  std::string window_label;  // "main" or "browser-window-N"
  std::string url;           // "" for a blank tab
  std::string title;
  std::vector<std::string> history;  // oldest first, at most 100 entries
  double zoom = 1.0;                 // 0.5 to 3.0
  std::uint64_t history_index = 0;
  bool loading = false;
  bool can_go_back = false;
  bool can_go_forward = false;
  bool active = false;
  bool is_private = false;  // JSON key `private`

  friend bool operator==(const BrowserTab&, const BrowserTab&) = default;
};

// The tabs of one window as the UI sees them. `active_tab_id` is the id of
// the first tab whose `active` is set, or "" when none is.
struct TabsSnapshot {
  std::vector<BrowserTab> tabs;
  std::string active_tab_id;

  friend bool operator==(const TabsSnapshot&, const TabsSnapshot&) = default;
};

// The tab area of a window in its logical pixels, as the UI last reported it.
struct ViewBounds {
  double x = 220.0;
  double y = 64.0;
  double width = 980.0;
  double height = 736.0;

  friend bool operator==(const ViewBounds&, const ViewBounds&) = default;
};

}  // namespace zelo::records

/*
 * Keeps a map from window label to tab position behind a lock that each method takes for its whole
 * run. The methods are const because they change the shared map and not the pointer to it. When
 * the lock cannot be had, storing reports an error, reading falls back to the default and
 * forgetting does nothing.
 */
#include "menu/tab_position_menu_state.h"

namespace zelo::menu {

Result<void> TabPositionMenuState::store(std::string_view window_label,
                                         std::string_view position) const {
  auto held = positions->lock();
  if (!held) return Error(std::string(kTabPositionMenuStateUnavailable));
  (**held)[std::string(window_label)] = std::string(position);
  return {};
}

std::string TabPositionMenuState::position_for(std::string_view window_label) const {
  auto held = positions->lock();
  if (!held) return std::string(kDefaultTabPosition);
  // The map compares with std::less<>, so the label is looked up without building a string.
  auto found = (*held)->find(window_label);
  return found == (*held)->end() ? std::string(kDefaultTabPosition) : found->second;
}

void TabPositionMenuState::forget(std::string_view window_label) const {
  auto held = positions->lock();
  if (!held) return;
  auto found = (*held)->find(window_label);
  if (found != (*held)->end()) (*held)->erase(found);
}

}  // namespace zelo::menu

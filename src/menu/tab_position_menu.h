#pragma once

// The View menu's "Tabs Position" check marks, and the stored tab-strip
// position of each browser window they follow.

#include <string_view>

#include "base/result.h"
#include "menu/tab_position_menu_state.h"
#include "shell/shell.h"

namespace zelo::menu {

inline constexpr std::string_view kUnsupportedTabPosition = "Unsupported tab position";

// Sets the four marks under View > Tabs Position so that only the item of
// `position` ("left", "right", "top", "bottom") is checked; any other text
// clears all four. A menu bar without these items is left alone.
Result<void> update_tab_position_menu(shell::Application& app, std::string_view position);

// Stores a window's position ("top", "left", "right" or "bottom", exactly),
// then sets the check marks when that window is the focused browser window
// or no browser window is focused.
Result<void> apply_tab_position(shell::Application& app, const TabPositionMenuState& positions,
                                std::string_view window_label, std::string_view position);

// The body of `sync_tab_position_menu`: the trusted browser UI reports its
// window's position.
Result<void> sync_tab_position_menu(std::string_view caller_label, shell::Application& app,
                                    const TabPositionMenuState& positions,
                                    std::string_view position);

}  // namespace zelo::menu

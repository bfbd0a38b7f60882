#pragma once

// What the native menu's items do. Almost every item only tells the UI of
// the focused browser window what the user chose (the shortcut items that
// the UI answers in one of its own fields first give its webview the
// keyboard); the zoom items zoom that window's active tab, the tab-position
// items keep the stored position and the check marks, and the bookmark and
// history items look their URL up.

#include <cstdint>
#include <optional>
#include <string_view>

#include "browser_state/browser_state.h"
#include "menu/tab_position_menu_state.h"
#include "shell/shell.h"

namespace zelo::app {

// The menu-event handler: acts on the chosen item's id for the focused
// browser window. With no browser window focused the choice is dropped.
// Every failure inside is dropped silently. Main thread.
void on_menu_event(shell::Application& app, const browser::BrowserState& state,
                   const menu::TabPositionMenuState& positions, std::string_view item_id);

// The shortcut action a "shortcut-" item sends: the id without its leading
// "shortcut-" (removed as often as it repeats).
std::string_view shortcut_action_of(std::string_view item_id);

// The visit id of a "history-open-" item: an optional "+" or "-" and then
// only the digits 0-9, within the signed 64-bit range.
std::optional<std::int64_t> parse_history_visit_id(std::string_view text);

}  // namespace zelo::app

#pragma once

// What happens when browser windows gain focus or go away.

#include <string_view>

#include "browser_state/browser_state.h"
#include "menu/tab_position_menu_state.h"
#include "shell/shell.h"

namespace zelo::app {

// The application-wide window-event handler: a browser window that gains the
// focus sets the View menu's tab-position marks from its stored position
// ("left" when it has none); a destroyed one loses its stored position.
// Events of other windows are ignored.
void on_window_event(shell::Application& app, const menu::TabPositionMenuState& positions,
                     const shell::WindowEvent& event);

// The handler of a further browser window (not "main"): when it is
// destroyed, its tabs go to the recently closed list and it is forgotten.
// run() calls it from the application-wide window listener for every window
// labelled "browser-window-" followed by its number, so the code that opens
// such a window registers nothing more.
void on_browser_window_destroyed(shell::Application& app, const browser::BrowserState& state,
                                 std::string_view label, const shell::WindowEvent& event);

// Closes the window's address-suggestions popup, moves its non-private tabs
// to the front of the recently closed list (at most 20 are kept), removes
// all its tabs and its split, tells the other windows, and saves the session.
// Every failure inside is ignored.
void forget_browser_window(shell::Application& app, const browser::BrowserState& state,
                           std::string_view label);

}  // namespace zelo::app

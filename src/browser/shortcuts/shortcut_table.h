#pragma once

// The browser's keyboard shortcuts as pressed inside a website tab: a key
// (its Windows virtual-key code) with the states of Ctrl, Shift and Alt gives
// at most one action.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zelo::browser {

// The action of a key and its modifiers, or none. A modifier a shortcut does
// not name must be up; only Ctrl with "=" zooms in whether Shift is down or
// not (Ctrl+= and Ctrl++).
std::optional<std::string_view> shortcut_action(std::uint32_t virtual_key, bool ctrl, bool shift,
                                                bool alt);

// Whether the window's UI takes the focus before the action is carried out
// ("find", "new-tab", "settings", "focus-address", "new-private-tab").
bool shortcut_focuses_ui(std::string_view action);

}  // namespace zelo::browser

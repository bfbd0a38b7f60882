#pragma once

// The View menu's "Tabs Position" check marks.

#include <string_view>

#include "result.h"
#include "shell/shell.h"

namespace zelo::menu {

// Sets the four marks under View > Tabs Position so that only the item of
// `position` ("left", "right", "top", "bottom") is checked; any other text
// clears all four. A menu bar without these items is left alone.
Result<void> update_tab_position_menu(shell::Application& app, std::string_view position);

}  // namespace zelo::menu

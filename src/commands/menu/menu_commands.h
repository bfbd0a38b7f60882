#pragma once

// Gives the native menu's command (the UI's tab-position report) its place
// in the command table.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_menu_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

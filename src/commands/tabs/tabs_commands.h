#pragma once

// Gives the tab commands their place in the command table.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_tabs_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

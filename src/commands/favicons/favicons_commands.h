#pragma once

// Gives the tab favicon command its place in the command table.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_favicons_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

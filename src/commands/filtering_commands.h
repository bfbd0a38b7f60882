#pragma once

// Gives the content-filtering commands their place in the command table.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_filtering_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

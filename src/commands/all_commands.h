#pragma once

// The whole command table: every area's register function in one place.

#include "dispatch/command_table.h"

namespace zelo::commands {

// The table with every body built so far.
dispatch::CommandTable build_command_table();

}  // namespace zelo::commands

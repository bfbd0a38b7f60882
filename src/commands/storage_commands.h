#pragma once

// Gives the history, bookmark, bookmark-file and browsing-data commands their
// place in the command table.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_storage_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

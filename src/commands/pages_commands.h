#pragma once

// The commands of what pages may do and what the UI asks of them: page
// security information, revealing a download, the address-suggestions popup.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_pages_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

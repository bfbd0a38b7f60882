#pragma once

// The commands of what pages may do and what the UI asks of them: find in
// page, page security information, revealing a download, the
// address-suggestions popup and the row chosen in it.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_pages_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

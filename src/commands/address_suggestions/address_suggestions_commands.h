#pragma once

// The address-suggestions commands.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_address_suggestions_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

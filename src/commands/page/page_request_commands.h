#pragma once

// The commands of website tabs (links, tab folders, other browsers, address
// changes, focus) and the page context-menu switch of the trusted UI.

#include "dispatch/command_table.h"

namespace zelo::commands {

void register_page_request_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

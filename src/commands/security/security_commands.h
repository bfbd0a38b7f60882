#pragma once

// The page-security commands.

#include <string>

#include "base/result.h"
#include "dispatch/command_table.h"

namespace zelo::commands {

// The body of toggle_page_security_popover and update_page_security_popover:
// this platform has no native security popover, so once the caller has passed
// its test the fixed sentence is the answer.
Error page_security_popover(const std::string& caller);

void register_security_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

#pragma once

// The commands of website tabs (links, tab folders, other browsers, address
// changes, focus), the page context-menu switch of the trusted UI, and the
// full-page screenshot and find in page.

#include "base/result.h"
#include "dispatch/command_table.h"

namespace zelo::commands {

// This platform cannot capture a whole page: the fixed sentence.
Error save_full_page_screenshot();

void register_page_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

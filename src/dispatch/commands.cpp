/*
 * Starts with an empty command table, passes it by reference through the register function of each
 * area, and returns the filled table by value. A command that no area gives an arm stays without
 * one, and the dispatcher then leaves its call to be rejected as not found.
 */
#include "commands/core_commands.h"
#include "commands/favicon_commands.h"
#include "commands/filtering_commands.h"
#include "commands/menu_commands.h"
#include "commands/navigation/navigation_commands.h"
#include "commands/page/page_request_commands.h"
#include "commands/pages_commands.h"
#include "commands/storage_commands.h"
#include "commands/tabs/tabs_commands.h"
#include "dispatch/command_table.h"

namespace zelo::dispatch {

CommandTable build_command_table() {
  CommandTable table;
  commands::register_core_commands(table);
  commands::register_storage_commands(table);
  commands::register_filtering_commands(table);
  commands::register_menu_commands(table);
  commands::register_favicon_commands(table);
  commands::register_tabs_commands(table);
  commands::register_navigation_commands(table);
  commands::register_pages_commands(table);
  commands::register_page_request_commands(table);
  return table;
}

}  // namespace zelo::dispatch

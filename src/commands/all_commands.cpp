/*
 * Builds the application's command table by passing one empty table through the register function
 * of each area in turn and returning it by value. Each call builds a new table and nothing is kept
 * between calls. The commands of a new area reach this table only when its register function is
 * called here as well.
 */
#include "commands/all_commands.h"

#include "commands/address_suggestions/address_suggestions_commands.h"
#include "commands/bookmarks/bookmarks_commands.h"
#include "commands/downloads/downloads_commands.h"
#include "commands/favicons/favicons_commands.h"
#include "commands/filtering/filtering_commands.h"
#include "commands/history/history_commands.h"
#include "commands/menu/menu_commands.h"
#include "commands/navigation/navigation_commands.h"
#include "commands/page/page_commands.h"
#include "commands/security/security_commands.h"
#include "commands/tabs/tabs_commands.h"

namespace zelo::commands {

dispatch::CommandTable build_command_table() {
  dispatch::CommandTable table;
  register_tabs_commands(table);
  register_navigation_commands(table);
  register_page_commands(table);
  register_address_suggestions_commands(table);
  register_downloads_commands(table);
  register_security_commands(table);
  register_filtering_commands(table);
  register_history_commands(table);
  register_bookmarks_commands(table);
  register_menu_commands(table);
  register_favicons_commands(table);
  return table;
}

}  // namespace zelo::commands

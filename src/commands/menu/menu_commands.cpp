/*
 * Registers the command that passes the UI's tab position and the caller's label to the native
 * menu.
 */
#include "commands/menu/menu_commands.h"

#include <string>

#include "menu/tab_position_menu.h"

namespace zelo::commands {

void register_menu_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Text;

  // The declared Text argument is extracted by the table, so the handler receives a ready string
  // and needs no check for a missing one.
  table.add("sync_tab_position_menu", Arguments{Text{"position"}},
            [](CommandContext& context, const std::string& position) -> CommandReply {
              return dispatch::null_reply(menu::sync_tab_position_menu(context.caller_label, context.app,
                                                                       context.tab_positions, position));
            });
}

}  // namespace zelo::commands

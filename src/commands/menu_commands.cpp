/*
 * Registers the tab-position command, reading its argument by hand and passing the caller's label
 * on to the menu code.
 */
#include "commands/menu_commands.h"

#include "menu/tab_position_menu.h"

namespace zelo::commands {

void register_menu_commands(dispatch::CommandTable& table) {
  table.add("sync_tab_position_menu",
            [](dispatch::CommandContext& context, const json::CommandArguments& args) -> dispatch::CommandReply {
              auto position = args.text("position");
              // Returning here leaves the menu and the stored tab positions untouched.
              if (!position) return position.error();
              auto synced = menu::sync_tab_position_menu(context.caller_label, context.app,
                                                         context.tab_positions, *position);
              if (!synced) return std::move(synced).error();
              // Success carries no value, so the reply is the fixed null text.
              return std::string(dispatch::kNullReply);
            });
}

}  // namespace zelo::commands

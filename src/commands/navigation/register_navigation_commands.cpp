#include "commands/navigation/navigation_commands.h"

#include <string>

namespace zelo::commands {

namespace {
using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
using json::CommandArguments;


template <auto Body>
dispatch::CommandArm tab_arm() {
  return [](CommandContext& c, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    return null_reply(Body(c.app, c.state, c.caller_label, *tab_id));
  };
}
}  // namespace

void register_navigation_commands(dispatch::CommandTable& table) {
  table.add("go_back", tab_arm<go_back>());
  table.add("go_forward", tab_arm<go_forward>());
  table.add("reload", tab_arm<reload>());
  table.add("stop_loading", tab_arm<stop_loading>());
  table.add("navigate", [](CommandContext& c, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    auto url = args.text("url");
    if (!url) return url.error();
    return null_reply(navigate(c.app, c.state, c.caller_label, *tab_id, *url));
  });
}

}  // namespace zelo::commands

#include "commands/tabs/tabs_commands.h"

#include "commands/tabs/move_tab.h"
#include "commands/tabs/tab_lifecycle.h"
#include "commands/tabs/tab_order.h"
#include "json/writer.h"
#include "records/browser_tab_json.h"

namespace zelo::commands {
namespace {

using dispatch::CommandContext;
using dispatch::CommandReply;
using json::CommandArguments;

CommandReply snapshot_reply(Result<records::TabsSnapshot> snapshot) {
  if (!snapshot) return snapshot.error();
  return records::serialize_tabs_snapshot(std::move(*snapshot));
}

}  // namespace

void register_tabs_commands(dispatch::CommandTable& table) {
  table.add("create_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto is_private = args.optional_flag("private");
    if (!is_private) return is_private.error();
    return snapshot_reply(create_tab(context.app, context.caller_label, context.state,
                                     is_private->value_or(false)));
  });

  table.add("close_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    return snapshot_reply(close_tab(context.app, context.caller_label, context.state, *tab_id));
  });

  table.add("reopen_closed_tab", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return snapshot_reply(reopen_closed_tab(context.app, context.caller_label, context.state));
  });

  table.add("select_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    return snapshot_reply(select_tab(context.app, context.caller_label, context.state, *tab_id));
  });

  table.add("reorder_tabs", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_ids = args.texts("tabIds");
    if (!tab_ids) return tab_ids.error();
    return snapshot_reply(reorder_tabs(context.app, context.caller_label, context.state, *tab_ids));
  });

  table.add("cycle_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto backwards = args.flag("backwards");
    if (!backwards) return backwards.error();
    auto ordered = args.optional_texts("orderedTabIds");
    if (!ordered) return ordered.error();
    return snapshot_reply(cycle_tab(context.app, context.caller_label, context.state, *backwards, *ordered));
  });

  table.add("move_tab_to_new_window",
            [](CommandContext& context, const CommandArguments& args) -> CommandReply {
              auto tab_id = args.text("tabId");
              if (!tab_id) return tab_id.error();
              auto label = move_tab_to_new_window(context.app, context.caller_label, context.state, *tab_id);
              if (!label) return label.error();
              std::string reply;
              json::append_string(reply, *label);
              return reply;
            });
}

}  // namespace zelo::commands

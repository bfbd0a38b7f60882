#include "commands/tabs/tabs_commands.h"

#include "commands/tabs/drag_commands.h"
#include "commands/tabs/move_tab.h"
#include "commands/tabs/split_commands.h"
#include "commands/tabs/tab_lifecycle.h"
#include "commands/tabs/tab_order.h"
#include "commands/tabs/view_state_commands.h"
#include "json/writer.h"
#include "records/browser_tab_json.h"
#include "records/tab_split_json.h"

namespace zelo::commands {
namespace {

using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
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

  table.add("set_view_bounds", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto x = args.number("x");
    if (!x) return x.error();
    auto y = args.number("y");
    if (!y) return y.error();
    auto width = args.number("width");
    if (!width) return width.error();
    auto height = args.number("height");
    if (!height) return height.error();
    return null_reply(set_view_bounds(context.app, context.state, context.caller_label, {*x, *y, *width, *height}));
  });

  table.add("set_settings_open", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto open = args.flag("open");
    if (!open) return open.error();
    return null_reply(set_settings_open(context.app, context.state, context.caller_label, *open));
  });

  table.add("toggle_devtools", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return null_reply(toggle_devtools(context.app, context.state, context.caller_label));
  });

  table.add("split_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    auto target = args.text("targetTabId");
    if (!target) return target.error();
    auto side = args.text("side");
    if (!side) return side.error();
    return null_reply(split_tab(context.app, context.state, context.caller_label, *tab_id, *target, *side));
  });

  table.add("get_split_tabs", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    auto split = get_split_tabs(context.state, context.caller_label);
    if (!split) return split.error();
    return records::serialize_tab_split(*split);
  });

  table.add("resize_tab_split", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto percent = args.byte("firstPanePercent");
    if (!percent) return percent.error();
    return null_reply(resize_tab_split(context.app, context.state, context.caller_label, *percent));
  });

  table.add("clear_tab_split", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return null_reply(clear_tab_split(context.app, context.state, context.caller_label));
  });

  table.add("set_tab_dragging", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto dragging = args.flag("dragging");
    if (!dragging) return dragging.error();
    auto tab_id = args.optional_text("tabId");
    if (!tab_id) return tab_id.error();
    auto target = args.optional_text("targetTabId");
    if (!target) return target.error();
    auto drag_type = args.optional_text("dragType");
    if (!drag_type) return drag_type.error();
    auto cancelled = args.optional_flag("cancelled");
    if (!cancelled) return cancelled.error();
    return null_reply(set_tab_dragging(context.app, context.state, context.caller_label, *dragging, *tab_id, *target));
  });
}

}  // namespace zelo::commands

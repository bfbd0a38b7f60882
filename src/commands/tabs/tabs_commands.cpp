/*
 * Connects command names to the functions that carry them out. Each entry gives a name, a
 * description of the arguments and a handler, whose parameters after the context follow the
 * described arguments in order and type. Handlers take the application, the state and the caller's
 * label from the context, call one command function and turn its result into a reply: a tabs
 * snapshot, a null reply, or JSON written for that command. Errors are handed on as the command
 * function gave them.
 */
#include "commands/tabs/tabs_commands.h"

#include "commands/tabs/browser_state_snapshot.h"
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

using dispatch::Arguments;
using dispatch::Byte;
using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::Flag;
using dispatch::null_reply;
using dispatch::Number;
using dispatch::OptionalFlag;
using dispatch::OptionalText;
using dispatch::OptionalTexts;
using dispatch::Text;
using dispatch::Texts;

// Shared by the commands that answer with the window's tabs. The error is checked first because
// the snapshot may only be taken out of a successful result; it is then moved into the serializer.
CommandReply snapshot_reply(Result<records::TabsSnapshot> snapshot) {
  if (!snapshot) return snapshot.error();
  return records::serialize_tabs_snapshot(std::move(*snapshot));
}

}  // namespace

// The handlers capture nothing, so no state is kept between calls. The caller's label comes from
// the context and not from an argument, so a call cannot name another window as its own. A changed
// argument name or type here must be matched by the UI that sends it.
void register_tabs_commands(dispatch::CommandTable& table) {
  table.add("get_browser_state", Arguments{}, [](CommandContext& context) -> CommandReply {
    return snapshot_reply(get_browser_state(context.caller_label, context.state));
  });

  // `private` may be left out, and then counts as false: an ordinary tab is made.
  table.add("create_tab", Arguments{OptionalFlag{"private"}},
            [](CommandContext& context, std::optional<bool> is_private) -> CommandReply {
              return snapshot_reply(create_tab(context.app, context.caller_label, context.state,
                                               is_private.value_or(false)));
            });

  table.add("close_tab", Arguments{Text{"tabId"}},
            [](CommandContext& context, const std::string& tab_id) -> CommandReply {
              return snapshot_reply(close_tab(context.app, context.caller_label, context.state, tab_id));
            });

  table.add("reopen_closed_tab", Arguments{}, [](CommandContext& context) -> CommandReply {
    return snapshot_reply(reopen_closed_tab(context.app, context.caller_label, context.state));
  });

  table.add("select_tab", Arguments{Text{"tabId"}},
            [](CommandContext& context, const std::string& tab_id) -> CommandReply {
              return snapshot_reply(select_tab(context.app, context.caller_label, context.state, tab_id));
            });

  // The list is handed on as it came; `reorder_tabs` itself refuses one that repeats, misses or
  // adds an id.
  table.add("reorder_tabs", Arguments{Texts{"tabIds"}},
            [](CommandContext& context, const std::vector<std::string>& tab_ids) -> CommandReply {
              return snapshot_reply(reorder_tabs(context.app, context.caller_label, context.state, tab_ids));
            });

  // `backwards` is required, while the order may be left out. An absent order and an empty one end
  // the same way, because `strip_order` then falls back to the window's own order.
  table.add("cycle_tab", Arguments{Flag{"backwards"}, OptionalTexts{"orderedTabIds"}},
            [](CommandContext& context, bool backwards,
               const std::optional<std::vector<std::string>>& ordered) -> CommandReply {
              return snapshot_reply(
                  cycle_tab(context.app, context.caller_label, context.state, backwards, ordered));
            });

  // Answers with a single label, neither a snapshot nor null, so the reply is built here. The
  // label is written as a JSON string, since a reply has to be JSON text.
  table.add("move_tab_to_new_window", Arguments{Text{"tabId"}},
            [](CommandContext& context, const std::string& tab_id) -> CommandReply {
              auto label = move_tab_to_new_window(context.app, context.caller_label, context.state, tab_id);
              if (!label) return label.error();
              std::string reply;
              json::append_string(reply, *label);
              return reply;
            });

  // The four numbers are gathered into one bounds value by position, so their order here must stay
  // x, y, width, height. These view commands take the state before the caller's label, the other
  // way round from `create_tab` and its neighbours.
  table.add("set_view_bounds", Arguments{Number{"x"}, Number{"y"}, Number{"width"}, Number{"height"}},
            [](CommandContext& context, double x, double y, double width, double height) -> CommandReply {
              return null_reply(
                  set_view_bounds(context.app, context.state, context.caller_label, {x, y, width, height}));
            });

  table.add("set_settings_open", Arguments{Flag{"open"}}, [](CommandContext& context, bool open) -> CommandReply {
    return null_reply(set_settings_open(context.app, context.state, context.caller_label, open));
  });

  table.add("toggle_devtools", Arguments{}, [](CommandContext& context) -> CommandReply {
    return null_reply(toggle_devtools(context.app, context.state, context.caller_label));
  });

  // `side` travels as plain text; the argument description does not limit it to the four names
  // that `split_tab` knows. Both ids are strings, so swapping them would still compile but trade
  // the tab with its target.
  table.add("split_tab", Arguments{Text{"tabId"}, Text{"targetTabId"}, Text{"side"}},
            [](CommandContext& context, const std::string& tab_id, const std::string& target,
               const std::string& side) -> CommandReply {
              return null_reply(
                  split_tab(context.app, context.state, context.caller_label, tab_id, target, side));
            });

  // Two layers are unwrapped: a failed result becomes an error, while a successful one without a
  // split is still a normal answer and goes to the serializer as an empty optional.
  table.add("get_split_tabs", Arguments{}, [](CommandContext& context) -> CommandReply {
    auto split = get_split_tabs(context.state, context.caller_label);
    if (!split) return split.error();
    return records::serialize_tab_split(*split);
  });

  // `Byte` delivers a `std::uint8_t`, which still allows values outside 20 to 80; that narrower
  // range belongs to `resize_tab_split`.
  table.add("resize_tab_split", Arguments{Byte{"firstPanePercent"}},
            [](CommandContext& context, std::uint8_t percent) -> CommandReply {
              return null_reply(resize_tab_split(context.app, context.state, context.caller_label, percent));
            });

  table.add("clear_tab_split", Arguments{}, [](CommandContext& context) -> CommandReply {
    return null_reply(clear_tab_split(context.app, context.state, context.caller_label));
  });

  // The drag type and whether the drag was cancelled are read (a malformed
  // one is refused) but change nothing.
  table.add("set_tab_dragging",
            Arguments{Flag{"dragging"}, OptionalText{"tabId"}, OptionalText{"targetTabId"},
                      OptionalText{"dragType"}, OptionalFlag{"cancelled"}},
            [](CommandContext& context, bool dragging, const std::optional<std::string>& tab_id,
               const std::optional<std::string>& target, const std::optional<std::string>&,
               std::optional<bool>) -> CommandReply {
              return null_reply(
                  set_tab_dragging(context.app, context.state, context.caller_label, dragging, tab_id, target));
            });
}

}  // namespace zelo::commands

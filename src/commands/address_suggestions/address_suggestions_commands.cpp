/*
 * Puts two commands into the table: one with which a browser window shows, updates or closes its
 * suggestions popup, and one with which the popup reports the chosen row. Each entry lists its
 * arguments and passes them on to a function that does the checks and the work. The caller's label
 * comes from the context and not from the arguments, and both functions decide by it who may call.
 */
#include "commands/address_suggestions/address_suggestions_commands.h"

#include <string>
#include <vector>

#include "commands/address_suggestions/select_suggestion.h"
#include "commands/address_suggestions/suggestions_popup.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

void register_address_suggestions_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Index;
  using dispatch::Record;
  using dispatch::Text;

  // The lambda's parameters follow the `Arguments` list in order and type, so a change to one
  // needs the same change to the other.
  table.add("control_address_suggestions_popover",
            Arguments{Text{"action"}, Record{"anchor", records::read_security_popover_anchor_value},
                      Record{"rows", records::read_address_suggestion_rows_value}, Index{"selectedIndex"}},
            [](CommandContext& context, const std::string& action, const records::SecurityPopoverAnchor& anchor,
               const std::vector<records::AddressSuggestionRow>& rows, std::size_t selected) -> CommandReply {
              return dispatch::null_reply(control_address_suggestions_popover(context.app, context.caller_label,
                                                                              action, anchor, rows, selected));
            });

  table.add("select_address_suggestion", Arguments{Text{"url"}},
            [](CommandContext& context, const std::string& url) -> CommandReply {
              return dispatch::null_reply(
                  select_address_suggestion(context.app, context.state, context.caller_label, url));
            });
}

}  // namespace zelo::commands

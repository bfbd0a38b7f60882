#include "commands/pages_commands.h"

#include "commands/address_suggestions/suggestions_popup.h"
#include "commands/downloads/reveal_download.h"
#include "commands/security/page_security_info.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

using dispatch::CommandContext;
using dispatch::CommandReply;
using json::CommandArguments;

namespace {

CommandReply null_or(const Result<void>& done) {
  if (!done) return done.error();
  return std::string(dispatch::kNullReply);
}

}  // namespace

void register_pages_commands(dispatch::CommandTable& table) {
  table.add("get_page_security_info", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    CommandContext::Answer answer = context.answer_later();
    get_page_security_info(context.app, context.caller_label, context.state, *tab_id,
                           [answer](Result<records::PageSecurityInfo> info) {
                             if (!info) return answer(std::move(info).error());
                             answer(records::write_page_security_info_json(std::move(*info)));
                           });
    return std::string(dispatch::kNullReply);
  });

  table.add("reveal_download", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto download_id = args.text("downloadId");
    if (!download_id) return download_id.error();
    CommandContext::Answer answer = context.answer_later();
    reveal_download(context.app, context.caller_label, context.state, *download_id,
                    [answer](Result<void> shown) { answer(null_or(shown)); });
    return std::string(dispatch::kNullReply);
  });

  table.add("control_address_suggestions_popover",
            [](CommandContext& context, const CommandArguments& args) -> CommandReply {
              auto action = args.text("action");
              if (!action) return action.error();
              auto anchor = args.read<records::SecurityPopoverAnchor>(
                  "anchor", records::read_security_popover_anchor_value);
              if (!anchor) return anchor.error();
              auto rows = args.read<std::vector<records::AddressSuggestionRow>>(
                  "rows", records::read_address_suggestion_rows_value);
              if (!rows) return rows.error();
              auto selected = args.index("selectedIndex");
              if (!selected) return selected.error();
              return null_or(control_address_suggestions_popover(context.app, context.caller_label, *action,
                                                                 *anchor, *rows, *selected));
            });
}

}  // namespace zelo::commands

/*
 * Turns five page commands from the UI into calls of the functions that do the work. Each handler
 * reads its arguments in turn and returns the first read error before anything runs. Three
 * commands finish later: they take an `answer` from the context, hand it to a callback and return
 * a null reply. The two address-suggestion commands reply with the result of the call itself.
 */
#include "commands/pages_commands.h"

#include "commands/address_suggestions/select_suggestion.h"
#include "commands/address_suggestions/suggestions_popup.h"
#include "commands/downloads/reveal_download.h"
#include "commands/page/find_in_page.h"
#include "commands/security/page_security_info.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
using json::CommandArguments;

void register_pages_commands(dispatch::CommandTable& table) {
  table.add("get_page_security_info", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    // Taken before the call because a refused caller or tab makes the callback run at once, inside
    // get_page_security_info.
    CommandContext::Answer answer = context.answer_later();
    get_page_security_info(context.app, context.caller_label, context.state, *tab_id,
                           [answer](Result<records::PageSecurityInfo> info) {
                             // Sends the error and leaves the callback, so `*info` is only read
                             // when there is a value.
                             if (!info) return answer(std::move(info).error());
                             answer(records::write_page_security_info_json(std::move(*info)));
                           });
    // The handler has to return a reply now; the facts themselves go out through `answer`.
    return std::string(dispatch::kNullReply);
  });

  table.add("find_in_page", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.text("tabId");
    if (!tab_id) return tab_id.error();
    auto query = args.text("query");
    if (!query) return query.error();
    auto backwards = args.flag("backwards");
    if (!backwards) return backwards.error();
    CommandContext::Answer answer = context.answer_later();
    find_in_page(context.app, context.caller_label, context.state, *tab_id, *query, *backwards,
                 [answer](Result<std::uint64_t> count) {
                   if (!count) return answer(std::move(count).error());
                   // A bare number is already valid JSON, so a count of 3 goes out as the text 3,
                   // without quotes.
                   answer(std::to_string(*count));
                 });
    return std::string(dispatch::kNullReply);
  });

  table.add("reveal_download", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto download_id = args.text("downloadId");
    if (!download_id) return download_id.error();
    CommandContext::Answer answer = context.answer_later();
    // There is no value to write here, so null_reply turns plain success or the error into the
    // answer.
    reveal_download(context.app, context.caller_label, context.state, *download_id,
                    [answer](Result<void> shown) { answer(null_reply(shown)); });
    return std::string(dispatch::kNullReply);
  });

  table.add("control_address_suggestions_popover",
            [](CommandContext& context, const CommandArguments& args) -> CommandReply {
              auto action = args.text("action");
              if (!action) return action.error();
              // All four arguments are read whatever the action is, so an unreadable one fails the
              // command before the popup is touched, even if that action would not use it.
              auto anchor = args.read<records::SecurityPopoverAnchor>(
                  "anchor", records::read_security_popover_anchor_value);
              if (!anchor) return anchor.error();
              auto rows = args.read<std::vector<records::AddressSuggestionRow>>(
                  "rows", records::read_address_suggestion_rows_value);
              if (!rows) return rows.error();
              auto selected = args.index("selectedIndex");
              if (!selected) return selected.error();
              return null_reply(control_address_suggestions_popover(context.app, context.caller_label, *action,
                                                                 *anchor, *rows, *selected));
            });

  table.add("select_address_suggestion", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto url = args.text("url");
    if (!url) return url.error();
    return null_reply(select_address_suggestion(context.app, context.state, context.caller_label, *url));
  });
}

}  // namespace zelo::commands

/*
 * Registers the command that looks up a tab's icon and answers with its URL as a JSON string. The
 * handler takes an answer handle first, then starts the lookup; the result comes back through a
 * callback that holds a copy of the handle.
 */
#include "commands/favicon_commands.h"

#include "browser/favicons/tab_favicon.h"
#include "json/writer.h"

namespace zelo::commands {

void register_favicon_commands(dispatch::CommandTable& table) {
  table.add("get_tab_favicon",
            [](dispatch::CommandContext& context, const json::CommandArguments& args) -> dispatch::CommandReply {
              auto tab_id = args.text("tabId");
              if (!tab_id) return tab_id.error();
              dispatch::CommandContext::Answer answer = context.answer_later();
              browser::get_tab_favicon(context.app, context.state, context.caller_label, *tab_id,
                                       [answer](Result<std::string> icon_url) {
                                         if (!icon_url) return answer(std::move(icon_url).error());
                                         std::string json;
                                         // The reply must be JSON text, so the URL is written as a
                                         // JSON string and not sent raw.
                                         json::append_string(json, *icon_url);
                                         answer(std::move(json));
                                       });
              return std::string(dispatch::kNullReply);
            });
}

}  // namespace zelo::commands

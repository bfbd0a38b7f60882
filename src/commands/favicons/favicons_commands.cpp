/*
 * Connects the tab icon lookup to the command table, with `tabId` declared up front so that the
 * handler receives it as a string. Errors from the lookup go to the answer handle unchanged, and a
 * URL goes there as JSON text.
 */
#include "commands/favicons/favicons_commands.h"

#include <string>

#include "browser/favicons/tab_favicon.h"
#include "json/writer.h"

namespace zelo::commands {

void register_favicons_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Text;

  table.add("get_tab_favicon", Arguments{Text{"tabId"}},
            [](CommandContext& context, const std::string& tab_id) -> CommandReply {
              // Taken before the lookup starts, since the callback needs it; capturing it by copy
              // lets it outlive this handler.
              CommandContext::Answer answer = context.answer_later();
              browser::get_tab_favicon(context.app, context.state, context.caller_label, tab_id,
                                       [answer](Result<std::string> icon_url) {
                                         if (!icon_url) return answer(std::move(icon_url).error());
                                         std::string json;
                                         json::append_string(json, *icon_url);
                                         answer(std::move(json));
                                       });
              return std::string(dispatch::kNullReply);
            });
}

}  // namespace zelo::commands

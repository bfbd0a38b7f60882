/*
 * Registers page commands whose handlers read their own arguments from a `CommandArguments`
 * object. Each handler with arguments reads them one by one, returns the first error it meets and
 * calls its command function only when they have all been read. Most replies are made on the spot;
 * the two tab-folder commands take an answer object and complete it from a callback.
 */
#include "commands/page/page_request_commands.h"

#include "commands/page/external_browser.h"
#include "commands/page/link_commands.h"
#include "commands/page/page_requests.h"
#include "commands/page/tab_folders.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
using json::CommandArguments;

// The names registered here also appear in `register_page_commands`, so a change to an argument
// name or a default has to be made in both places to keep them alike.
void register_page_request_commands(dispatch::CommandTable& table) {
  table.add("sync_page_url", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    // The reading order decides which error is reported: if `url` and `kind` are both missing, the
    // caller hears about `url`.
    auto url = args.text("url");
    if (!url) return url.error();
    auto kind = args.text("kind");
    if (!kind) return kind.error();
    return null_reply(sync_page_url(context.app, context.caller_label, context.state, *url, *kind));
  });

  table.add("focus_browser_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    // The result is tested for an error, not for its value: a `pointerDown` of false is a valid
    // argument and goes on to the command.
    auto pointer_down = args.flag("pointerDown");
    if (!pointer_down) return pointer_down.error();
    return null_reply(focus_browser_tab(context.app, context.caller_label, context.state, *pointer_down));
  });

  table.add("set_page_context_menu_enabled",
            [](CommandContext& context, const CommandArguments& args) -> CommandReply {
              auto enabled = args.flag("enabled");
              if (!enabled) return enabled.error();
              return null_reply(
                  set_page_context_menu_enabled(context.app, context.caller_label, context.state, *enabled));
            });

  table.add("open_link_in_new_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto url = args.text("url");
    if (!url) return url.error();
    // Two layers are at work: the outer result says whether the argument could be read, the inner
    // optional whether it was given. An absent flag passes this check and becomes false in the
    // call below, while an unreadable one ends the command.
    auto background = args.optional_flag("background");
    if (!background) return background.error();
    auto other_split = args.optional_flag("otherSplit");
    if (!other_split) return other_split.error();
    return null_reply(open_link_in_new_tab(context.app, context.caller_label, context.state, *url,
                                           background->value_or(false), other_split->value_or(false)));
  });

  table.add("open_link_in_new_window", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto url = args.text("url");
    if (!url) return url.error();
    return null_reply(open_link_in_new_window(context.app, context.caller_label, context.state, *url));
  });

  table.add("get_external_browsers", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    return get_external_browsers(context.app, context.caller_label, context.state);
  });

  table.add("open_in_external_browser", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab_id = args.optional_text("tabId");
    if (!tab_id) return tab_id.error();
    // Read only so that a missing or malformed id is refused; the value goes no further.
    auto browser_id = args.text("browserId");
    if (!browser_id) return browser_id.error();
    auto url = args.optional_text("url");
    if (!url) return url.error();
    // The star removes only the result layer. What is passed on is still an optional, so the
    // command can tell an absent tab id or `url` from a given one.
    return open_in_external_browser(context.app, context.caller_label, context.state, *tab_id, *url);
  });

  table.add("get_tab_folders", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    // This handler has no arguments that could fail, so the answer object is taken straight away,
    // before the callback that copies it is built.
    CommandContext::Answer answer = context.answer_later();
    get_tab_folders(context.app, context.caller_label, context.state, [answer](Result<TabFolders> folders) {
      if (!folders) return answer(std::move(folders).error());
      answer(records::serialize_tab_folder_menu_entries(*folders));
    });
    // The list or its error is delivered by the callback; this value carries neither.
    return std::string(dispatch::kNullReply);
  });

  table.add("open_link_in_tab_folder", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto url = args.text("url");
    if (!url) return url.error();
    auto folder_id = args.text("folderId");
    if (!folder_id) return folder_id.error();
    // Taken only after both arguments were read, so an argument error is still an ordinary direct
    // reply and no answer object is left waiting.
    CommandContext::Answer answer = context.answer_later();
    open_link_in_tab_folder(context.app, context.caller_label, context.state, *url, *folder_id,
                            [answer](Result<void> done) { answer(null_reply(std::move(done))); });
    return std::string(dispatch::kNullReply);
  });
}

}  // namespace zelo::commands

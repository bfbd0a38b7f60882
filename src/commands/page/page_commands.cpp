/*
 * Binds command names to the functions that carry them out, declaring each command's arguments
 * next to its handler. The handlers hold no logic of their own: they pass on the application, the
 * caller's label, the browser state and the arguments, then turn the result into a reply. Most
 * reply at once. Find in page and the two tab-folder commands wait for a script in a webview, so
 * they take an answer object first and finish through it in a callback.
 */
#include "commands/page/page_commands.h"

#include <cstdint>
#include <optional>
#include <string>

#include "commands/page/external_browser.h"
#include "commands/page/find_in_page.h"
#include "commands/page/link_commands.h"
#include "commands/page/page_requests.h"
#include "commands/page/tab_folders.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

Error save_full_page_screenshot() {
  return Error("Full-page screenshots are currently available on macOS only");
}

// The declared arguments reach a handler by position, after the context. Reordering a list without
// its lambda's parameters would swap two texts such as `url` and `kind` without a compile error,
// since their types are the same.
void register_page_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Flag;
  using dispatch::null_reply;
  using dispatch::OptionalFlag;
  using dispatch::OptionalText;
  using dispatch::Text;

  // `tabId` is declared, so the command still expects it, but the handler leaves it unnamed and
  // gives the same error for any tab.
  table.add("save_full_page_screenshot", Arguments{Text{"tabId"}},
            [](CommandContext&, const std::string&) -> CommandReply { return save_full_page_screenshot(); });

  table.add("find_in_page", Arguments{Text{"tabId"}, Text{"query"}, Flag{"backwards"}},
            [](CommandContext& context, const std::string& tab_id, const std::string& query,
               bool backwards) -> CommandReply {
              // Taken before the call because a refused caller or tab is answered at once, while
              // `find_in_page` is still running.
              CommandContext::Answer answer = context.answer_later();
              find_in_page(context.app, context.caller_label, context.state, tab_id, query, backwards,
                           [answer](Result<std::uint64_t> count) {
                             if (!count) return answer(std::move(count).error());
                             // The decimal text is itself valid JSON: 3 matches are answered as
                             // `3`, without quotes.
                             answer(std::to_string(*count));
                           });
              // The count travels through `answer`; this return value only ends the handler and
              // carries neither the count nor an error.
              return std::string(dispatch::kNullReply);
            });

  // `kind` is passed on as plain text; `sync_page_url` decides which values it accepts.
  table.add("sync_page_url", Arguments{Text{"url"}, Text{"kind"}},
            [](CommandContext& context, const std::string& url, const std::string& kind) -> CommandReply {
              return null_reply(sync_page_url(context.app, context.caller_label, context.state, url, kind));
            });

  table.add("focus_browser_tab", Arguments{Flag{"pointerDown"}},
            [](CommandContext& context, bool pointer_down) -> CommandReply {
              return null_reply(focus_browser_tab(context.app, context.caller_label, context.state, pointer_down));
            });

  table.add("set_page_context_menu_enabled", Arguments{Flag{"enabled"}},
            [](CommandContext& context, bool enabled) -> CommandReply {
              return null_reply(
                  set_page_context_menu_enabled(context.app, context.caller_label, context.state, enabled));
            });

  // A flag that is left out counts as false, so a call with only `url` opens a foreground tab and
  // leaves the split view alone.
  table.add("open_link_in_new_tab", Arguments{Text{"url"}, OptionalFlag{"background"}, OptionalFlag{"otherSplit"}},
            [](CommandContext& context, const std::string& url, std::optional<bool> background,
               std::optional<bool> other_split) -> CommandReply {
              return null_reply(open_link_in_new_tab(context.app, context.caller_label, context.state, url,
                                                     background.value_or(false), other_split.value_or(false)));
            });

  table.add("open_link_in_new_window", Arguments{Text{"url"}},
            [](CommandContext& context, const std::string& url) -> CommandReply {
              return null_reply(open_link_in_new_window(context.app, context.caller_label, context.state, url));
            });

  // The function returns a bare `Error`, so this command has no successful reply to build.
  table.add("get_external_browsers", Arguments{}, [](CommandContext& context) -> CommandReply {
    return get_external_browsers(context.app, context.caller_label, context.state);
  });

  // The browser id is read (a malformed one is refused) and plays no part.
  table.add("open_in_external_browser", Arguments{OptionalText{"tabId"}, Text{"browserId"}, OptionalText{"url"}},
            [](CommandContext& context, const std::optional<std::string>& tab_id, const std::string&,
               const std::optional<std::string>& url) -> CommandReply {
              // Both optionals are handed on unresolved because their absence has a meaning: no
              // tab id selects the calling tab, and no `url` selects the tab's page.
              return open_in_external_browser(context.app, context.caller_label, context.state, tab_id, url);
            });

  table.add("get_tab_folders", Arguments{}, [](CommandContext& context) -> CommandReply {
    CommandContext::Answer answer = context.answer_later();
    // The callback keeps its own copy of `answer` and nothing of `context`, so it can run after
    // this handler has returned.
    get_tab_folders(context.app, context.caller_label, context.state, [answer](Result<TabFolders> folders) {
      if (!folders) return answer(std::move(folders).error());
      answer(records::serialize_tab_folder_menu_entries(*folders));
    });
    return std::string(dispatch::kNullReply);
  });

  table.add("open_link_in_tab_folder", Arguments{Text{"url"}, Text{"folderId"}},
            [](CommandContext& context, const std::string& url, const std::string& folder_id) -> CommandReply {
              CommandContext::Answer answer = context.answer_later();
              // Success and failure share one path here: `null_reply` turns the finished
              // `Result<void>` into the reply, so an error from any step of the open reaches the
              // caller.
              open_link_in_tab_folder(context.app, context.caller_label, context.state, url, folder_id,
                                      [answer](Result<void> done) { answer(null_reply(std::move(done))); });
              return std::string(dispatch::kNullReply);
            });
}

}  // namespace zelo::commands

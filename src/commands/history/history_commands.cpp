/*
 * Answers the commands that read, search and clear the history and that clear browsing data. Reads
 * run directly in the handler and return serialized entries. The two clearing commands hand the
 * deletion to queued work and build their answer in after_clearing, once that work has a result.
 * Each public function tests the caller's label before it touches anything, so a refused caller
 * changes nothing.
 */
#include "commands/history/history_commands.h"

#include <iostream>
#include <optional>

#include "browser/history/history_service.h"
#include "browser_state/tabs/list/labels.h"
#include "dispatch/queued_answer.h"
#include "menu/bookmark_history_menus.h"
#include "records/history_json.h"

namespace zelo::commands {
namespace {

constexpr std::string_view kHistoryOnlyForUi = "History is only available to the trusted browser UI";
constexpr std::string_view kHistoryClearOnlyFromUi = "History can only be cleared from the trusted browser UI";
constexpr std::string_view kBrowsingDataClearOnlyFromUi =
    "Browsing data can only be cleared from the trusted browser UI";

// The end of a clearing command, on the main thread: the History menu
// empties once the history has.
dispatch::CommandReply after_clearing(shell::Application& app, Result<void> cleared) {
  if (!cleared) return std::move(cleared).error();
  // The empty list is what empties the menu; the history is not read again. This runs only after a
  // successful deletion, so a failed one leaves the menu as it was.
  return dispatch::null_reply(menu::refill_history_menu(app, {}));
}

dispatch::CommandReply history_reply(Result<std::vector<records::HistoryEntry>> entries) {
  if (!entries) return std::move(entries).error();
  return records::serialize_history_entries(*entries);
}

}  // namespace

Result<std::vector<records::HistoryEntry>> get_history(std::string_view caller,
                                                       const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kHistoryOnlyForUi));
  // No query means the unfiltered list; search_history goes through the same reader with a query.
  return browser::read_history(state, std::nullopt);
}

Result<std::vector<records::HistoryEntry>> search_history(std::string_view caller,
                                                          const browser::BrowserState& state,
                                                          const std::string& query) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kHistoryOnlyForUi));
  // An empty query is still passed as a query and is not turned into the unfiltered read here.
  return browser::read_history(state, query);
}

Result<void> clear_history(shell::Application& app, std::string_view caller,
                           const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kHistoryClearOnlyFromUi));
  return browser::delete_all_history(app, state);
}

Result<void> clear_website_data(shell::Application& app, std::string_view caller) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kBrowsingDataClearOnlyFromUi));
  // Every tab webview of every window, private ones included. The engine
  // removes the data later; a failure there cannot change this answer, so it
  // is only written to standard error.
  for (const auto& window : app.windows()) {
    for (const auto& webview : window->child_webviews()) {
      const std::string& label = webview->label();
      if (!label.starts_with(browser::kTabWebviewLabelPrefix)) continue;
      // The label is captured by copy because the callback may run after this loop has moved on,
      // when a reference into the webview might no longer be valid.
      webview->clear_browsing_data([label](Result<void> outcome) {
        if (!outcome) {
          std::cerr << "could not clear website data of " << label << ": " << outcome.message() << "\n";
        }
      });
    }
  }
  // Success means that every matching webview was asked, not that its data is gone. With no tab
  // webviews open the loop asks nobody and the answer is the same.
  return {};
}

void register_history_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Text;

  table.add("get_history", Arguments{}, [](CommandContext& context) -> CommandReply {
    return history_reply(get_history(context.caller_label, context.state));
  });
  table.add("search_history", Arguments{Text{"query"}},
            [](CommandContext& context, const std::string& query) -> CommandReply {
              return history_reply(search_history(context.caller_label, context.state, query));
            });
  table.add("clear_history", Arguments{}, [](CommandContext& context) -> CommandReply {
    // The queued work can outlive this handler, so the caller label and the state are copied into
    // it, while the application is held by reference and must outlive the queue.
    return dispatch::answer_after_queued_work(
        context,
        [&app = context.app, caller = context.caller_label, state = context.state] {
          // The caller test runs inside the queued work. A refusal comes back as a failed result,
          // which after_clearing returns without touching the menu.
          return clear_history(app, caller, state);
        },
        [&app = context.app](Result<void> cleared) { return after_clearing(app, std::move(cleared)); });
  });
  table.add("clear_browsing_data", Arguments{}, [](CommandContext& context) -> CommandReply {
    // This call also serves as the caller test for the whole command: the deletion queued below
    // calls delete_all_history directly, which is given no caller label, so this step must stay
    // first.
    if (auto asked = clear_website_data(context.app, context.caller_label); !asked) return asked.error();
    return dispatch::answer_after_queued_work(
        context, [&app = context.app, state = context.state] { return browser::delete_all_history(app, state); },
        [&app = context.app](Result<void> cleared) { return after_clearing(app, std::move(cleared)); });
  });
}

}  // namespace zelo::commands

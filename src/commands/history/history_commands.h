#pragma once

// The history commands of the trusted browser UI: reading, searching and
// clearing the history, and clearing browsing data.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "dispatch/command_table.h"
#include "records/history.h"
#include "shell/shell.h"

namespace zelo::commands {

Result<std::vector<records::HistoryEntry>> get_history(std::string_view caller,
                                                       const browser::BrowserState& state);
Result<std::vector<records::HistoryEntry>> search_history(std::string_view caller,
                                                          const browser::BrowserState& state,
                                                          const std::string& query);

// `clear_history` clears the history (`delete_all_history`) in the write
// queue and then empties the History menu; a failed refill is the answer
// although the history is cleared. `clear_browsing_data` first asks every tab
// webview to clear its website data (`clear_website_data`), then clears the
// history the same way. Bookmarks, favicons and tabs stay.
Result<void> clear_history(shell::Application& app, std::string_view caller,
                           const browser::BrowserState& state);
Result<void> clear_website_data(shell::Application& app, std::string_view caller);

void register_history_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

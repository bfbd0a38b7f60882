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
Result<void> clear_history(shell::Application& app, std::string_view caller,
                           const browser::BrowserState& state);
// Asks every tab webview to clear its website data, then clears the history
// as `clear_history` does. Bookmarks, favicons and tabs stay.
Result<void> clear_browsing_data(shell::Application& app, std::string_view caller,
                                 const browser::BrowserState& state);

void register_history_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

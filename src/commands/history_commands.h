#pragma once

// The history commands of the trusted browser UI, the recording of visits
// and titles that the tab-webview hooks hand over, the history cache and
// "browser://history-changed", and clearing browsing data.
//
// The database lock and the history lock are never held together, and both
// are released before an event goes out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/database/connection.h"
#include "browser/tabs/browser_state.h"
#include "records/history.h"
#include "result.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kHistoryChangedEvent = "browser://history-changed";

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

// The newest 10,000 visits, newest first (no caller check).
Result<std::vector<records::HistoryEntry>> load_history(const browser::BrowserState& state);
// Sends the list to the UI of every browser window; failures are ignored.
void emit_history_changed(shell::Application& app, const std::vector<records::HistoryEntry>& entries);

// A finished http(s) load in a tab that is not private: stores the visit
// (its URL without user name and password) and refreshes the cache and the
// windows. A failure is written to standard
// error ("could not record browsing history: ...").
void record_history_visit(shell::Application& app, const browser::BrowserState& state,
                          std::string_view url, std::string_view title);
// A new document title: retitles the newest visit of the URL (compared
// without user name and password) and refreshes;
// failures are dropped.
void update_history_title(shell::Application& app, const browser::BrowserState& state,
                          std::string_view url, std::string_view title);

// For the History menu: the visit with this row id, or nothing on any error
// (no such visit included). The caller holds the database lock.
std::optional<records::HistoryEntry> history_entry_for_menu(database::Connection& connection,
                                                            std::int64_t visit_id);

}  // namespace zelo::commands

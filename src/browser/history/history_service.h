#pragma once

// The browsing history as the rest of the browser uses it: reading the
// stored visits, the recording of visits and titles that the tab-webview
// hooks hand over, clearing, the history cache and
// "browser://history-changed", and the lookup of the History menu.
//
// The database lock and the history lock are never held together, and both
// are released before an event goes out.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/database/connection.h"
#include "browser_state/browser_state.h"
#include "records/history.h"
#include "shell/shell.h"

namespace zelo::browser {

// The newest 10,000 visits, newest first; with a query, only those that
// match it (no caller check).
Result<std::vector<records::HistoryEntry>> read_history(const BrowserState& state,
                                                        const std::optional<std::string>& query);
// The newest 10,000 visits, newest first (no caller check).
Result<std::vector<records::HistoryEntry>> load_history(const BrowserState& state);
// Sends the list to the UI of every browser window; failures are ignored.
void emit_history_changed(shell::Application& app, const std::vector<records::HistoryEntry>& entries);

// Visits and titles are written in the queue of the writes that pages cause
// (`BrowserState::writes`), never on the caller's thread. After a change the
// list is re-read there a short moment later, once for a whole burst of
// changes: when it differs from the cache, the cache is replaced, the windows
// get "browser://history-changed" with the new list and the History menu is
// refilled; when it does not, nothing is sent.

// How long a refresh waits for further changes to join it.
inline constexpr std::chrono::milliseconds kHistoryRefreshDelay{100};

// A finished http(s) load in a tab that is not private: queues the visit
// (its URL without user name and password, the time of the call) and then a
// refresh. A failure is written to standard error ("could not record
// browsing history: ...").
void record_history_visit(shell::Application& app, const BrowserState& state,
                          std::string_view url, std::string_view title);
// A new document title: queues the retitling of the newest visit of the URL
// (compared without user name and password; a newer title of the same URL
// replaces one still waiting) and then a refresh; failures are dropped.
void update_history_title(shell::Application& app, const BrowserState& state,
                          std::string_view url, std::string_view title);
// Schedules a refresh unless one is waiting already. Any thread.
void refresh_history_soon(shell::Application& app, const BrowserState& state);
// Re-reads the list behind every queued write, replaces the cache and sends
// it to every browser window, changed or not; returns when that is done. Not
// from inside the write queue.
void refresh_history(shell::Application& app, const BrowserState& state);

// Deletes every stored visit, empties the cache and sends the empty list to
// every browser window. Runs in the write queue (the clearing commands put it
// there): visits queued before are cleared with the rest, and no refresh can
// tell the windows of an older list afterwards. The caller then empties the
// History menu on the main thread.
Result<void> delete_all_history(shell::Application& app, const BrowserState& state);

// For the History menu: the visit with this row id, or nothing on any error
// (no such visit included). The caller holds the database lock.
std::optional<records::HistoryEntry> history_entry_for_menu(database::Connection& connection,
                                                            std::int64_t visit_id);

}  // namespace zelo::browser

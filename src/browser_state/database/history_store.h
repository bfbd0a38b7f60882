#pragma once

// History visits in `history_visits`. "Newest" always means the highest row
// id (insertion order), not the visit time. Every read joins the page's
// stored favicon. The caller holds the database lock for each call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/database/connection.h"
#include "records/history.h"

namespace zelo::database {

using records::HistoryEntry;

// The most visits any history list holds.
inline constexpr std::int64_t kHistoryListLimit = 10000;

Result<HistoryEntry> insert_history_visit(Connection& connection, std::string_view url,
                                          std::string_view title, std::int64_t visited_at);
Result<HistoryEntry> history_visit_by_id(Connection& connection, std::int64_t id);
// The newest visit of each distinct URL, newest first.
Result<std::vector<HistoryEntry>> recent_history_entries(Connection& connection, std::int64_t limit);
// Every visit whose title or URL contains the trimmed query (ASCII letters
// without regard to case), newest first; no query lists every visit.
Result<std::vector<HistoryEntry>> search_history_entries(Connection& connection,
                                                         const std::optional<std::string>& query,
                                                         std::int64_t limit);
// Retitles the newest visit of exactly this URL; no visit is no error.
Result<void> update_latest_visit_title(Connection& connection, std::string_view url,
                                       std::string_view title);
Result<void> clear_history_visits(Connection& connection);

// The LIKE pattern for a search query: trimmed, "\", "%" and "_" escaped with
// a backslash, and wrapped in "%".
std::string history_search_pattern(std::string_view query);

}  // namespace zelo::database

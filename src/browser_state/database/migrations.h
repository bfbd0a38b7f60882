#pragma once

// The two one-time carry-overs into the database, each guarded by a row of
// `metadata` written in the same transaction as what it guards.

#include <vector>

#include "base/result.h"
#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/connection.h"
#include "records/history.h"

namespace zelo::database {

// Entries of the legacy history file as history entries (empty ids, no favicon).
std::vector<records::HistoryEntry> convert_legacy_history(std::vector<records::LegacyHistoryEntry> entries);

// Imports the legacy history once, and only into an empty visit table; the
// first entry of the list ends up as the newest visit.
Result<void> migrate_legacy_json_history(Connection& connection,
                                         const std::vector<records::HistoryEntry>& entries);

// Stores the UI's older bookmark tree once, and only into an empty bookmark
// table; answers the stored tree in every case.
Result<std::vector<BookmarkNode>> migrate_localstorage_bookmarks(
    Connection& connection, const std::vector<BookmarkNode>& legacy_bookmarks);

}  // namespace zelo::database

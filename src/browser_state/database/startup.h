#pragma once

// The database part of start-up, in its fixed order: choose the path, open
// the database, carry the legacy `history.json` over once, and read the
// newest visits for the history cache. The caller then stores the
// connection in `BrowserState::database` and the list in `history`.

#include <filesystem>
#include <vector>

#include "base/result.h"
#include "browser_state/database/connection.h"
#include "records/history.h"

namespace zelo::database {

struct OpenedStore {
  Connection connection;
  std::vector<records::HistoryEntry> history;  // newest first, at most 10,000
};

// Fails with the error text of the step that failed; the connection is then
// closed and nothing is kept open.
Result<OpenedStore> open_store_at_startup(const std::filesystem::path& data_directory);

}  // namespace zelo::database

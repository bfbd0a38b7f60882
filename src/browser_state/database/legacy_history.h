#pragma once

// The legacy `history.json`: read at every start and handed to the one-time
// migration into the database. The program never writes it.

#include <filesystem>
#include <vector>

#include "records/history.h"

namespace zelo::database {

inline constexpr std::string_view kLegacyHistoryFileName = "history.json";

// The file's visits in file order, or an empty list when the file is absent,
// unreadable, not of the expected shape or of another version than 1.
std::vector<records::HistoryEntry> load_legacy_history(const std::filesystem::path& path);

}  // namespace zelo::database

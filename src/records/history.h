#pragma once

// History visits as the back end hands them on, and the legacy history file.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelo::records {

struct HistoryEntry {
  std::string id;  // the visit's row id in decimal; "" for a legacy entry
  std::string url;
  std::string title;
  std::uint64_t visited_at = 0;        // UNIX seconds
  std::optional<std::string> favicon;  // a data URL

  friend bool operator==(const HistoryEntry&, const HistoryEntry&) = default;
};

// One visit of the legacy `history.json`.
struct LegacyHistoryEntry {
  std::string url;
  std::string title;
  std::uint64_t visited_at = 0;  // UNIX seconds

  friend bool operator==(const LegacyHistoryEntry&, const LegacyHistoryEntry&) = default;
};

// The whole of the legacy `history.json`.
struct LegacyHistory {
  std::uint32_t version = 1;
  std::vector<LegacyHistoryEntry> entries;

  friend bool operator==(const LegacyHistory&, const LegacyHistory&) = default;
};

}  // namespace zelo::records

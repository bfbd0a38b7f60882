#pragma once

// JSON form of history entries (compact) and the reader of the legacy
// `history.json`.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/text_reader.h"
#include "json/writer.h"
#include "records/history.h"

namespace zelo::records {

// Keys id, url, title, visitedAt, favicon (left out when there is none).
void write_history_entry_json(json::Writer& out, const HistoryEntry& entry);
// A history list as one reply or event payload text.
std::string serialize_history_entries(const std::vector<HistoryEntry>& entries);

// The whole file text in; the legacy history or the reading error.
Result<LegacyHistory> read_legacy_history(std::string_view text);
// One element of `entries`, at the reader's place.
bool read_legacy_history_entry(json::TextReader& in, LegacyHistoryEntry& out);

}  // namespace zelo::records

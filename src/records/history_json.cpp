/*
 * Reads the legacy history file through two nested tables and writes current history entries as
 * compact JSON. The outer table's reader for entries hands read_legacy_history_entry to the list
 * reader, and that function applies the inner table to one element. Reading and writing use
 * different record types, so what is read here has neither id nor favicon.
 */
#include "records/history_json.h"

#include "json/record_reader.h"

namespace zelo::records {

namespace {

using json::Presence;
using json::TextReader;

// The parsed-value slot is null in each entry, as the legacy file is read from text only.
constexpr json::RecordSchema<LegacyHistoryEntry, 3> kLegacyHistoryEntry{
    "struct LegacyHistoryEntry",
    "struct LegacyHistoryEntry with 3 elements",
    {{
        {"url", Presence::required, +[](TextReader& in, LegacyHistoryEntry& r) { return in.read_string(r.url); },
         nullptr},
        {"title", Presence::required,
         +[](TextReader& in, LegacyHistoryEntry& r) { return in.read_string(r.title); }, nullptr},
        {"visitedAt", Presence::required,
         +[](TextReader& in, LegacyHistoryEntry& r) { return in.read_u64(r.visited_at); }, nullptr},
    }}};

// The reader for entries names a function defined further down, which works because the header
// declares it.
constexpr json::RecordSchema<LegacyHistory, 2> kLegacyHistory{
    "struct LegacyHistory",
    "struct LegacyHistory with 2 elements",
    {{
        {"version", Presence::required, +[](TextReader& in, LegacyHistory& r) { return in.read_u32(r.version); },
         nullptr},
        {"entries", Presence::required,
         +[](TextReader& in, LegacyHistory& r) { return json::read_list_text(in, r.entries, read_legacy_history_entry); },
         nullptr},
    }}};

}  // namespace

bool read_legacy_history_entry(TextReader& in, LegacyHistoryEntry& out) {
  return json::read_record_text(in, kLegacyHistoryEntry, out);
}

Result<LegacyHistory> read_legacy_history(std::string_view text) {
  return json::read_record_from_text(text, kLegacyHistory);
}

void write_history_entry_json(json::Writer& out, const HistoryEntry& entry) {
  out.begin_object();
  out.key("id");
  out.string(entry.id);
  out.key("url");
  out.string(entry.url);
  out.key("title");
  out.string(entry.title);
  out.key("visitedAt");
  out.unsigned_integer(entry.visited_at);
  // Tests presence, not content: a favicon holding "" is still written, and only an empty optional
  // leaves the key out.
  if (entry.favicon) {
    out.key("favicon");
    out.string(*entry.favicon);
  }
  out.end_object();
}

std::string serialize_history_entries(const std::vector<HistoryEntry>& entries) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  out.begin_array();
  for (const HistoryEntry& entry : entries) write_history_entry_json(out, entry);
  out.end_array();
  return text;
}

}  // namespace zelo::records

/*
 * Converts records exchanged with pages and the UI between C++ structs and JSON. Four constant
 * tables name the keys of a record and pair each with functions that fill its field from raw text,
 * from a parsed value, or from both. The public readers are thin: each picks a table and passes it
 * on, mostly through from_map, from_array and from_value, which turn a filled record or an error
 * into one Result. Writers spell their keys out by hand, so a key that is both read and written
 * stands in two places. ExternalBrowser is only written and has no table.
 */
#include "records/page_payloads_json.h"

#include "json/record_reader.h"

namespace zelo::records {

namespace {

using json::Presence;
using json::TextReader;
using json::Value;

using Info = PageSecurityInfo;
// Each entry has two readers, the first for raw text and the second for parsed values, because
// this record is read from both. Entry order matters to match_page_security_info_field, which uses
// an entry's position as the enum value. The 6 in the type, the count in the second text and the
// entries have to change together.
constexpr json::RecordSchema<Info, 6> kPageSecurityInfo{
    "struct PageSecurityInfo",
    "struct PageSecurityInfo with 6 elements",
    {{
        {"origin", Presence::required, +[](TextReader& in, Info& r) { return in.read_string(r.origin); },
         +[](const Value& v, Info& r) { return json::read_string(v, r.origin); }},
        {"secureHttps", Presence::required, +[](TextReader& in, Info& r) { return in.read_bool(r.secure_https); },
         +[](const Value& v, Info& r) { return json::read_bool(v, r.secure_https); }},
        {"location", Presence::required, +[](TextReader& in, Info& r) { return in.read_string(r.location); },
         +[](const Value& v, Info& r) { return json::read_string(v, r.location); }},
        {"camera", Presence::required, +[](TextReader& in, Info& r) { return in.read_string(r.camera); },
         +[](const Value& v, Info& r) { return json::read_string(v, r.camera); }},
        {"microphone", Presence::required, +[](TextReader& in, Info& r) { return in.read_string(r.microphone); },
         +[](const Value& v, Info& r) { return json::read_string(v, r.microphone); }},
        {"playingAudio", Presence::required, +[](TextReader& in, Info& r) { return in.read_bool(r.playing_audio); },
         +[](const Value& v, Info& r) { return json::read_bool(v, r.playing_audio); }},
    }}};

using Anchor = SecurityPopoverAnchor;
// The text slot is null in each entry, so this table is for parsed values only and must not be
// given to read_record_text or read_record_from_text.
constexpr json::RecordSchema<Anchor, 4> kAnchor{
    "struct SecurityPopoverAnchor",
    "struct SecurityPopoverAnchor with 4 elements",
    {{
        {"x", Presence::required, nullptr, +[](const Value& v, Anchor& r) { return json::read_f64(v, r.x); }},
        {"y", Presence::required, nullptr, +[](const Value& v, Anchor& r) { return json::read_f64(v, r.y); }},
        {"width", Presence::required, nullptr, +[](const Value& v, Anchor& r) { return json::read_f64(v, r.width); }},
        {"height", Presence::required, nullptr,
         +[](const Value& v, Anchor& r) { return json::read_f64(v, r.height); }},
    }}};

using Row = AddressSuggestionRow;
// For parsed values only, like kAnchor. It also reads the elements of a whole list in
// read_address_suggestion_rows_value.
constexpr json::RecordSchema<Row, 3> kRow{
    "struct AddressSuggestionRow",
    "struct AddressSuggestionRow with 3 elements",
    {{
        {"url", Presence::required, nullptr, +[](const Value& v, Row& r) { return json::read_string(v, r.url); }},
        {"title", Presence::required, nullptr, +[](const Value& v, Row& r) { return json::read_string(v, r.title); }},
        {"source", Presence::required, nullptr,
         +[](const Value& v, Row& r) { return json::read_string(v, r.source); }},
    }}};

using Folder = TabFolderMenuEntry;
// Both reader slots are filled, since folder lists are read from raw text as well as from a parsed
// array.
constexpr json::RecordSchema<Folder, 2> kFolder{
    "struct TabFolderMenuEntry",
    "struct TabFolderMenuEntry with 2 elements",
    {{
        {"id", Presence::required, +[](TextReader& in, Folder& r) { return in.read_string(r.id); },
         +[](const Value& v, Folder& r) { return json::read_string(v, r.id); }},
        {"title", Presence::required, +[](TextReader& in, Folder& r) { return in.read_string(r.title); },
         +[](const Value& v, Folder& r) { return json::read_string(v, r.title); }},
    }}};

// R and N are deduced from the schema, so a caller names only the table. The record starts
// value-initialised and is filled in place. On an error it is dropped, however much of it was
// filled, and only the error is moved into the returned Result.
template <class R, std::size_t N>
Result<R> from_map(const json::Object& members, const json::RecordSchema<R, N>& schema) {
  R record{};
  Result<void> read = json::read_record_map(members, schema, record);
  if (!read) return std::move(read).error();
  return record;
}

// Same steps as from_map, but array elements carry no keys, so they can only be told apart by
// position: for kFolder, id comes first and title second.
template <class R, std::size_t N>
Result<R> from_array(const json::Array& elements, const json::RecordSchema<R, N>& schema) {
  R record{};
  Result<void> read = json::read_record_array(elements, schema, record);
  if (!read) return std::move(read).error();
  return record;
}

// For callers that have not looked at the kind of the value: read_record_value decides what it
// accepts and supplies the error for the rest.
template <class R, std::size_t N>
Result<R> from_value(const Value& value, const json::RecordSchema<R, N>& schema) {
  R record{};
  Result<void> read = json::read_record_value(value, schema, record);
  if (!read) return std::move(read).error();
  return record;
}

}  // namespace

// --- PageSecurityInfo -----------------------------------------------------------

std::optional<PageSecurityInfoField> match_page_security_info_field(std::string_view key) {
  int index = kPageSecurityInfo.field_index(key);
  // A negative index means that no entry has this key; 0 is a valid match, the first entry.
  if (index < 0) return std::nullopt;
  // The table position becomes the enum value as it is, so the enumerators have to stand in table
  // order, counted from 0: camera, the fourth entry, is 3.
  return static_cast<PageSecurityInfoField>(index);
}

Result<PageSecurityInfo> read_page_security_info_from_text(std::string_view text) {
  return json::read_record_from_text(text, kPageSecurityInfo);
}

Result<PageSecurityInfo> read_page_security_info_from_map(const json::Object& members) {
  return from_map(members, kPageSecurityInfo);
}

Result<PageSecurityInfo> read_page_security_info_from_array(const json::Array& elements) {
  return from_array(elements, kPageSecurityInfo);
}

Result<PageSecurityInfo> read_page_security_info_value(const Value& value) {
  return from_value(value, kPageSecurityInfo);
}

void write_page_security_info_json(json::Writer& out, const PageSecurityInfo& info) {
  out.begin_object();
  out.key("origin");
  out.string(info.origin);
  out.key("secureHttps");
  out.boolean(info.secure_https);
  out.key("location");
  out.string(info.location);
  out.key("camera");
  out.string(info.camera);
  out.key("microphone");
  out.string(info.microphone);
  out.key("playingAudio");
  out.boolean(info.playing_audio);
  out.end_object();
}

std::string write_page_security_info_json(PageSecurityInfo info) {
  std::string text;
  // A starting capacity, not a limit: the string grows when the text is longer than 128 bytes.
  text.reserve(128);
  json::Writer out(text);
  // Two arguments select the overload above, so this does not call itself.
  write_page_security_info_json(out, info);
  return text;
}

// --- SecurityPopoverAnchor ------------------------------------------------------

Result<SecurityPopoverAnchor> read_security_popover_anchor_from_map(const json::Object& members) {
  return from_map(members, kAnchor);
}

Result<SecurityPopoverAnchor> read_security_popover_anchor_from_array(const json::Array& elements) {
  return from_array(elements, kAnchor);
}

Result<SecurityPopoverAnchor> read_security_popover_anchor_value(const Value& value) {
  return from_value(value, kAnchor);
}

// --- AddressSuggestionRow -------------------------------------------------------

Result<AddressSuggestionRow> read_address_suggestion_row_from_map(const json::Object& members) {
  return from_map(members, kRow);
}

Result<AddressSuggestionRow> read_address_suggestion_row_from_array(const json::Array& elements) {
  return from_array(elements, kRow);
}

Result<AddressSuggestionRow> read_address_suggestion_row_value(const Value& value) {
  return from_value(value, kRow);
}

Result<std::vector<AddressSuggestionRow>> read_address_suggestion_rows_value(const Value& value) {
  std::vector<AddressSuggestionRow> rows;
  // The lambda supplies kRow, since the list reader passes just the element and the row to fill.
  Result<void> read = json::read_list_value(value, rows, [](const Value& element, AddressSuggestionRow& row) {
    return json::read_record_value(element, kRow, row);
  });
  // An error returns no rows at all, not even those already read.
  if (!read) return std::move(read).error();
  return rows;
}

// --- TabFolderMenuEntry ---------------------------------------------------------

Result<TabFolderMenuEntry> read_tab_folder_menu_entry_from_map(const json::Object& members) {
  return from_map(members, kFolder);
}

Result<TabFolderMenuEntry> read_tab_folder_menu_entry_from_array(const json::Array& elements) {
  return from_array(elements, kFolder);
}

Result<TabFolderMenuEntry> read_tab_folder_menu_entry_any(const Value& value) {
  return from_value(value, kFolder);
}

// Reads one entry at the reader's current place. Failure is reported as false, with the error left
// in the reader, and this shape lets read_list_text take the function as its element reader.
bool read_tab_folder_menu_entry_from_text(TextReader& in, TabFolderMenuEntry& out) {
  return json::read_record_text(in, kFolder, out);
}

Result<std::vector<TabFolderMenuEntry>> read_tab_folder_menu_entries_from_text(std::string_view text) {
  TextReader in(text);
  std::vector<TabFolderMenuEntry> entries;
  // The order counts: finish() is called only once the list has been read, so in.error() tells of
  // whichever of the two steps failed first.
  if (!json::read_list_text(in, entries, read_tab_folder_menu_entry_from_text) || !in.finish()) {
    return in.error();
  }
  return entries;
}

Result<std::vector<TabFolderMenuEntry>> read_tab_folder_menu_entries_from_value(Value value) {
  // Turns away anything but an array before as_array() is called on it, with an error saying that
  // a sequence was expected.
  if (!value.is_array()) return json::wrong_type(value, json::kExpectSequence);
  std::vector<TabFolderMenuEntry> entries;
  // One allocation is enough, as each element adds at most one entry.
  entries.reserve(value.as_array().size());
  for (Value& element : value.as_array()) {
    Result<TabFolderMenuEntry> entry = read_tab_folder_menu_entry_any(element);
    // The first bad element ends the read: with three elements and a fault in the second, the
    // third is not looked at and the first entry is dropped.
    if (!entry) return std::move(entry).error();
    // The Result is made anew for each element and not used after this, so its strings can be
    // moved into the list.
    entries.push_back(std::move(entry).value());
  }
  return entries;
}

void write_tab_folder_menu_entry_json(json::Writer& out, const TabFolderMenuEntry& entry) {
  out.begin_object();
  out.key("id");
  out.string(entry.id);
  out.key("title");
  out.string(entry.title);
  out.end_object();
}

// The keys written for each entry are those of kFolder, so read_tab_folder_menu_entries_from_text
// can read this text back. An empty list gives [].
std::string serialize_tab_folder_menu_entries(const std::vector<TabFolderMenuEntry>& entries) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  out.begin_array();
  for (const TabFolderMenuEntry& entry : entries) write_tab_folder_menu_entry_json(out, entry);
  out.end_array();
  return text;
}

// --- ExternalBrowser ------------------------------------------------------------

void write_external_browser_json(json::Writer& out, const ExternalBrowser& browser) {
  // The second key is name, where a folder entry has title, so the two writers cannot stand in for
  // each other.
  out.begin_object();
  out.key("id");
  out.string(browser.id);
  out.key("name");
  out.string(browser.name);
  out.end_object();
}

std::string serialize_external_browsers(const std::vector<ExternalBrowser>& browsers) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  // The array is opened and closed outside the loop, so an empty list gives [] and not an empty
  // text.
  out.begin_array();
  for (const ExternalBrowser& browser : browsers) write_external_browser_json(out, browser);
  out.end_array();
  return text;
}

}  // namespace zelo::records

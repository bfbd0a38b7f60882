#pragma once

// JSON forms of the records pages and the UI hand to the back end (page
// security, popover anchors, suggestion rows, tab folders) and of the ones
// offered to pages (tab folders, external browsers).
//
// Readers over parsed values take the record in its object form (`_from_map`)
// or its array form (`_from_array`); the `_value` readers choose by the
// value's kind and refuse any other kind. Their messages carry no position.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/writer.h"
#include "records/page_payloads.h"

namespace zelo::records {

// --- PageSecurityInfo -----------------------------------------------------------

enum class PageSecurityInfoField { origin, secure_https, location, camera, microphone, playing_audio };

// The field a key names: the whole key, byte for byte.
std::optional<PageSecurityInfoField> match_page_security_info_field(std::string_view key);

// The text the security script answered with; the message carries a position.
Result<PageSecurityInfo> read_page_security_info_from_text(std::string_view text);
Result<PageSecurityInfo> read_page_security_info_from_map(const json::Object& members);
Result<PageSecurityInfo> read_page_security_info_from_array(const json::Array& elements);
Result<PageSecurityInfo> read_page_security_info_value(const json::Value& value);

void write_page_security_info_json(json::Writer& out, const PageSecurityInfo& info);
// The whole reply text.
std::string write_page_security_info_json(PageSecurityInfo info);

// --- SecurityPopoverAnchor ------------------------------------------------------

Result<SecurityPopoverAnchor> read_security_popover_anchor_from_map(const json::Object& members);
Result<SecurityPopoverAnchor> read_security_popover_anchor_from_array(const json::Array& elements);
Result<SecurityPopoverAnchor> read_security_popover_anchor_value(const json::Value& value);

// --- AddressSuggestionRow -------------------------------------------------------

Result<AddressSuggestionRow> read_address_suggestion_row_from_map(const json::Object& members);
Result<AddressSuggestionRow> read_address_suggestion_row_from_array(const json::Array& elements);
Result<AddressSuggestionRow> read_address_suggestion_row_value(const json::Value& value);
// The `rows` argument: an array of rows.
Result<std::vector<AddressSuggestionRow>> read_address_suggestion_rows_value(const json::Value& value);

// --- TabFolderMenuEntry ---------------------------------------------------------

Result<TabFolderMenuEntry> read_tab_folder_menu_entry_from_map(const json::Object& members);
Result<TabFolderMenuEntry> read_tab_folder_menu_entry_from_array(const json::Array& elements);
Result<TabFolderMenuEntry> read_tab_folder_menu_entry_any(const json::Value& value);
// One entry at the reader's place, with its budget and positions.
bool read_tab_folder_menu_entry_from_text(json::TextReader& in, TabFolderMenuEntry& out);
// A whole text holding one array of entries.
Result<std::vector<TabFolderMenuEntry>> read_tab_folder_menu_entries_from_text(std::string_view text);
// A parsed reply; the value is consumed.
Result<std::vector<TabFolderMenuEntry>> read_tab_folder_menu_entries_from_value(json::Value value);

void write_tab_folder_menu_entry_json(json::Writer& out, const TabFolderMenuEntry& entry);
std::string serialize_tab_folder_menu_entries(const std::vector<TabFolderMenuEntry>& entries);

// --- ExternalBrowser ------------------------------------------------------------

void write_external_browser_json(json::Writer& out, const ExternalBrowser& browser);
std::string serialize_external_browsers(const std::vector<ExternalBrowser>& browsers);

}  // namespace zelo::records

// libFuzzer target for the JSON readers: every text reader, the payload
// parser and the readers over parsed values take any bytes and answer with a
// record or a message, never a crash. Checks on the way:
//  - a record that was read is written and read back unchanged;
//  - every well-formed value the payload parser accepts is also skipped
//    without complaint as the value of an unknown key;
//  - a text error names a place inside the text.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json/arguments.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "records/bookmark_json.h"
#include "records/filter_settings_json.h"
#include "records/history_json.h"
#include "records/page_payloads_json.h"
#include "records/session_json.h"

namespace {

using zelo::Result;

void check(bool condition) {
  if (!condition) std::abort();
}

// "… at line L column C" must name a line and column that exist in `text`.
void check_position(std::string_view text, const std::string& message) {
  std::size_t at = message.rfind(" at line ");
  check(at != std::string::npos);
  unsigned long line = std::strtoul(message.c_str() + at + 9, nullptr, 10);
  std::size_t column_at = message.find(" column ", at);
  check(column_at != std::string::npos);
  unsigned long column = std::strtoul(message.c_str() + column_at + 8, nullptr, 10);
  std::size_t line_start = 0;
  for (unsigned long l = 1; l < line; ++l) {
    std::size_t newline = text.find('\n', line_start);
    check(newline != std::string_view::npos);
    line_start = newline + 1;
  }
  check(line_start + column <= text.size());
}

template <class T>
void check_text_result(std::string_view text, const Result<T>& result) {
  if (!result) check_position(text, result.message());
}

void value_readers(const zelo::json::Value& value) {
  using namespace zelo::records;
  (void)read_bookmark_nodes_value(value);
  (void)read_page_security_info_value(value);
  (void)read_security_popover_anchor_value(value);
  (void)read_address_suggestion_rows_value(value);
  (void)read_tab_folder_menu_entries_from_value(value);
  zelo::json::CommandArguments arguments("fuzz", value);
  (void)arguments.text("tabId");
  (void)arguments.optional_text("url");
  (void)arguments.flag("backwards");
  (void)arguments.optional_flag("private");
  (void)arguments.number("x");
  (void)arguments.byte("firstPanePercent");
  (void)arguments.index("selectedIndex");
  (void)arguments.texts("tabIds");
  (void)arguments.optional_texts("orderedTabIds");
  (void)arguments.read<std::vector<BookmarkNode>>("bookmarks", read_bookmark_nodes_value);
  (void)arguments.read<SecurityPopoverAnchor>("anchor", read_security_popover_anchor_value);
  (void)arguments.read<PageSecurityInfo>("info", read_page_security_info_value);
  (void)arguments.read<std::vector<AddressSuggestionRow>>("rows", read_address_suggestion_rows_value);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zelo::records;
  std::string_view text(reinterpret_cast<const char*>(data), size);

  Result<PersistedSession> session = read_persisted_session(text);
  check_text_result(text, session);
  if (session) {
    std::string written = write_persisted_session_json(session.value());
    Result<PersistedSession> again = read_persisted_session(written);
    check(again.ok() && again.value() == session.value());
  }

  Result<FilterSettings> settings = read_filter_settings(text);
  check_text_result(text, settings);
  if (settings) {
    Result<FilterSettings> again = read_filter_settings(write_filter_settings_json(settings.value()));
    check(again.ok() && again.value() == settings.value());
  }

  check_text_result(text, read_legacy_history(text));
  check_text_result(text, read_page_security_info_from_text(text));
  check_text_result(text, read_tab_folder_menu_entries_from_text(text));
  check_text_result(text, zelo::json::read_whole_string(text));

  // Trusted text: strings are not checked for UTF-8, found parts still print.
  {
    zelo::json::TextReader in(text, zelo::json::Utf8Check::trusted);
    std::uint32_t number = 0;
    if (!in.read_u32(number) || !in.finish()) check_position(text, in.error().message);
  }

  Result<zelo::json::Value> value = zelo::json::parse_value(text);
  check_text_result(text, value);
  if (value) {
    value_readers(value.value());
    std::string wrapped = std::string(R"({"ignored":)") + std::string(text) + R"(,"version":1,"tabs":[],"activeTabId":""})";
    check(read_persisted_session(wrapped).ok());
  }
  return 0;
}

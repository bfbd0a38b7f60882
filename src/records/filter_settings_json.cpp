/*
 * Reads the stored filter settings from JSON text and writes them back, and writes the smaller
 * view for the UI. Reading is driven by a constant table that pairs each key with a function
 * filling one field, while writing spells the keys out by hand. A key that is added or renamed
 * therefore has to change in both places. The two object writers share the helpers for the update
 * time and for string lists.
 */
#include "records/filter_settings_json.h"

#include "json/record_reader.h"

namespace zelo::records {

namespace {

using json::Presence;
using json::TextReader;

// The 8 in the type, the count in the second text and the number of entries belong together. Each
// unary plus turns a captureless lambda into a plain function pointer. The last slot, for parsed
// values, is null because these settings are read from text only. Only updatedAt is marked
// optional.
constexpr json::RecordSchema<FilterSettings, 8> kFilterSettings{
    "struct FilterSettings",
    "struct FilterSettings with 8 elements",
    {{
        {"version", Presence::required, +[](TextReader& in, FilterSettings& r) { return in.read_u32(r.version); },
         nullptr},
        {"enabled", Presence::required, +[](TextReader& in, FilterSettings& r) { return in.read_bool(r.enabled); },
         nullptr},
        {"exceptions", Presence::required,
         +[](TextReader& in, FilterSettings& r) { return json::read_string_list_text(in, r.exceptions); }, nullptr},
        {"sourceUrl", Presence::required,
         +[](TextReader& in, FilterSettings& r) { return in.read_string(r.source_url); }, nullptr},
        {"updatedAt", Presence::optional,
         +[](TextReader& in, FilterSettings& r) { return in.read_optional_u64(r.updated_at); }, nullptr},
        {"acceptedRules", Presence::required,
         +[](TextReader& in, FilterSettings& r) { return in.read_u64(r.accepted_rules); }, nullptr},
        {"rawRules", Presence::required,
         +[](TextReader& in, FilterSettings& r) { return in.read_string(r.raw_rules); }, nullptr},
        {"compiledRules", Presence::required,
         +[](TextReader& in, FilterSettings& r) { return in.read_string(r.compiled_rules); }, nullptr},
    }}};

void write_updated_at(json::Writer& out, const std::optional<std::uint64_t>& updated_at) {
  // Tests presence, not the number: a stored 0 is written as 0, and only an empty optional becomes
  // null.
  if (updated_at) {
    out.unsigned_integer(*updated_at);
  } else {
    out.null();
  }
}

void write_texts(json::Writer& out, const std::vector<std::string>& texts) {
  out.begin_array();
  for (const std::string& text : texts) out.string(text);
  out.end_array();
}

}  // namespace

Result<FilterSettings> read_filter_settings(std::string_view text) {
  return json::read_record_from_text(text, kFilterSettings);
}

void write_filter_settings_json(json::Writer& out, const FilterSettings& settings) {
  out.begin_object();
  out.key("version");
  out.unsigned_integer(settings.version);
  out.key("enabled");
  out.boolean(settings.enabled);
  out.key("exceptions");
  write_texts(out, settings.exceptions);
  out.key("sourceUrl");
  out.string(settings.source_url);
  out.key("updatedAt");
  write_updated_at(out, settings.updated_at);
  out.key("acceptedRules");
  out.unsigned_integer(settings.accepted_rules);
  out.key("rawRules");
  out.string(settings.raw_rules);
  out.key("compiledRules");
  // Goes out as a JSON string, not as a nested array: compiled rules of [] appear in quotes, as
  // "[]".
  out.string(settings.compiled_rules);
  out.end_object();
}

std::string write_filter_settings_json(const FilterSettings& settings) {
  std::string text;
  json::Writer out(text, json::Writer::Layout::pretty);
  // Two arguments select the overload above, so this is not a recursive call.
  write_filter_settings_json(out, settings);
  return text;
}

// Leaves out version, raw_rules and compiled_rules, so the rule texts are not part of what the UI
// gets.
void write_filter_settings_view_json(json::Writer& out, const FilterSettingsView& view) {
  out.begin_object();
  out.key("enabled");
  out.boolean(view.enabled);
  out.key("sourceUrl");
  out.string(view.source_url);
  out.key("updatedAt");
  write_updated_at(out, view.updated_at);
  out.key("acceptedRules");
  out.unsigned_integer(view.accepted_rules);
  out.key("exceptions");
  write_texts(out, view.exceptions);
  out.end_object();
}

std::string write_filter_settings_view_json(FilterSettingsView view) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  write_filter_settings_view_json(out, view);
  return text;
}

}  // namespace zelo::records

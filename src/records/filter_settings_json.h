#pragma once

// JSON form of the filter settings: `filtering.json` (read from its text,
// written pretty) and the view the UI receives (compact).

#include <string>
#include <string_view>

#include "base/result.h"
#include "json/writer.h"
#include "records/filter_settings.h"

namespace zelo::records {

// The whole file text in; the settings or the reading error (with position).
Result<FilterSettings> read_filter_settings(std::string_view text);

// Keys version, enabled, exceptions, sourceUrl, updatedAt (null when none),
// acceptedRules, rawRules, compiledRules.
void write_filter_settings_json(json::Writer& out, const FilterSettings& settings);
// The whole file text in the pretty layout, without a final line break.
std::string write_filter_settings_json(const FilterSettings& settings);

// Keys enabled, sourceUrl, updatedAt (null when none), acceptedRules,
// exceptions; the whole reply text.
void write_filter_settings_view_json(json::Writer& out, const FilterSettingsView& view);
std::string write_filter_settings_view_json(FilterSettingsView view);

}  // namespace zelo::records

#pragma once

// The content-filter settings: the built-in defaults, the file
// `filtering.json`, and the copy held in memory that the UI reads and the
// filtering commands replace. The file is written through files/file_io.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/guarded.h"
#include "base/result.h"
#include "records/filter_settings.h"

namespace zelo::filtering {

using records::FilterSettings;
using records::FilterSettingsView;

// The two members of the browser state that hold the settings and the path
// of their file; both stay empty until start-up has loaded the file.
using FilterSettingsSlot = Guarded<std::optional<FilterSettings>>;
using FilterSettingsPathSlot = Guarded<std::optional<std::filesystem::path>>;

// The starter rules compiled afresh, filtering off, no exceptions.
Result<FilterSettings> default_filter_settings();

// The settings in the file, or the built-in ones when it is missing,
// unreadable, unparsable, of another version or holds unusable compiled
// rules. Stored exceptions are normalised, sorted and de-duplicated; one that
// is no valid site domain any more is dropped with a line on standard error.
// Never writes.
Result<FilterSettings> load_filter_settings(const std::filesystem::path& path);

// Writes the settings through a flushed temporary sibling ("filtering.json.tmp")
// that is then renamed over `path`, creating the directory first. A file at
// `path` that would not load is first moved aside to a sibling ending
// ".unreadable". Saves never overlap.
Result<void> save_filter_settings(const std::filesystem::path& path, const FilterSettings& settings);

// The filter part of start-up: loads the file and writes it with the loaded
// (built-in) settings when no file exists at `path`. The caller stores `path`
// in `filter_settings_path` before and the settings in `filter_settings`
// after; an error ends start-up with its text.
Result<FilterSettings> prepare_filter_settings(const std::filesystem::path& path);

FilterSettingsView view_of(const FilterSettings& settings);

// Saves `settings` and makes them current; the answer is their view. The file
// and the settings in memory change together: two stores never interleave.
Result<FilterSettingsView> store_filter_settings(FilterSettingsSlot& settings_slot,
                                                 FilterSettingsPathSlot& path_slot,
                                                 FilterSettings settings);

}  // namespace zelo::filtering

#pragma once

// The filtering commands of the browser UI. On this platform content
// filtering can only be switched off; every other request is answered with
// kMacOsOnly once the caller has passed its test.

#include <string_view>

#include "commands/filtering/settings_store.h"
#include "result.h"

namespace zelo::filtering {

inline constexpr std::string_view kMacOsOnly =
    "Content filtering is currently available on macOS only";

Result<FilterSettingsView> set_filtering_enabled(std::string_view caller_label, bool enabled,
                                                 FilterSettingsSlot& settings_slot,
                                                 FilterSettingsPathSlot& path_slot);

// `domain` and `enabled` are read by the dispatcher but not used here.
Result<FilterSettingsView> set_filter_site_exception(std::string_view caller_label);

Result<FilterSettingsView> update_filter_list(std::string_view caller_label);

}  // namespace zelo::filtering

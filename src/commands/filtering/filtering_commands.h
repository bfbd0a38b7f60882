#pragma once

// The filtering commands of the browser UI. On this platform content
// filtering can only be switched off; every other request is answered with
// kMacOsOnly once the caller has passed its test.

#include <string_view>

#include "base/result.h"
#include "browser_state/filtering/settings_store.h"
#include "dispatch/command_table.h"

namespace zelo::commands {

inline constexpr std::string_view kMacOsOnly =
    "Content filtering is currently available on macOS only";

Result<filtering::FilterSettingsView> get_filter_settings(std::string_view caller_label,
                                                          filtering::FilterSettingsSlot& settings);

Result<filtering::FilterSettingsView> set_filtering_enabled(std::string_view caller_label, bool enabled,
                                                            filtering::FilterSettingsSlot& settings_slot,
                                                            filtering::FilterSettingsPathSlot& path_slot);

// `domain` and `enabled` are read by the dispatcher but not used here.
Result<filtering::FilterSettingsView> set_filter_site_exception(std::string_view caller_label);

Result<filtering::FilterSettingsView> update_filter_list(std::string_view caller_label);

void register_filtering_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

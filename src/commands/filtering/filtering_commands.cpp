#include "commands/filtering/filtering_commands.h"

#include <string>

#include "browser/tabs/labels.h"

namespace zelo::filtering {
namespace {

constexpr std::string_view kSettingsUiOnly =
    "Filter settings are only available to the trusted browser UI";

}  // namespace

Result<FilterSettingsView> set_filtering_enabled(std::string_view caller_label, bool enabled,
                                                 FilterSettingsSlot& settings_slot,
                                                 FilterSettingsPathSlot& path_slot) {
  if (!browser::is_trusted_browser_label(caller_label)) return Error(std::string(kSettingsUiOnly));
  if (enabled) return Error(std::string(kMacOsOnly));
  FilterSettings settings;
  {
    auto held = settings_slot.lock();
    if (!held) return Error("Filter settings are unavailable");
    if (!(*held)->has_value()) return Error("Filter settings are not initialized");
    settings = ***held;
  }
  settings.enabled = false;
  return store_filter_settings(settings_slot, path_slot, std::move(settings));
}

Result<FilterSettingsView> set_filter_site_exception(std::string_view caller_label) {
  if (!browser::is_trusted_browser_label(caller_label)) return Error(std::string(kSettingsUiOnly));
  return Error(std::string(kMacOsOnly));
}

Result<FilterSettingsView> update_filter_list(std::string_view caller_label) {
  if (!browser::is_trusted_browser_label(caller_label)) {
    return Error("Filter updates are only available to the trusted browser UI");
  }
  return Error(std::string(kMacOsOnly));
}

}  // namespace zelo::filtering

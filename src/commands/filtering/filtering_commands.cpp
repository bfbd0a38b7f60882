/*
 * Serves the filter settings to the browser UI and lets it switch filtering off. Each command
 * function tests the caller's label before anything else, then reads or stores the settings or
 * refuses with a fixed sentence. The table handlers take the shared slots out of the browser state
 * where a command needs them, and `view_reply` turns each result into a reply. Settings leave as a
 * reduced view, not as the full stored record.
 */
#include "commands/filtering/filtering_commands.h"

#include <string>

#include "browser_state/tabs/list/labels.h"
#include "records/filter_settings_json.h"

namespace zelo::commands {
namespace {

using filtering::FilterSettings;
using filtering::FilterSettingsView;

constexpr std::string_view kSettingsUiOnly =
    "Filter settings are only available to the trusted browser UI";

// Shared ending of the handlers below: an error passes through unchanged and a view becomes JSON.
dispatch::CommandReply view_reply(Result<FilterSettingsView> view) {
  if (!view) return std::move(view).error();
  return records::write_filter_settings_view_json(std::move(view).value());
}

}  // namespace

Result<FilterSettingsView> get_filter_settings(std::string_view caller_label,
                                               filtering::FilterSettingsSlot& settings) {
  if (!browser::is_trusted_browser_label(caller_label)) return Error(std::string(kSettingsUiOnly));
  auto held = settings.lock();
  if (!held) return Error("Filter settings are unavailable");
  // Three steps lead to the settings: the lock result, the guard it holds and the optional in the
  // slot. The optional is tested first, as dereferencing an empty one is undefined.
  if (!(*held)->has_value()) return Error("Filter settings are not initialized");
  return filtering::view_of(***held);
}

Result<FilterSettingsView> set_filtering_enabled(std::string_view caller_label, bool enabled,
                                                 filtering::FilterSettingsSlot& settings_slot,
                                                 filtering::FilterSettingsPathSlot& path_slot) {
  if (!browser::is_trusted_browser_label(caller_label)) return Error(std::string(kSettingsUiOnly));
  // Switching on is refused before any lock is taken, so neither memory nor the file changes.
  if (enabled) return Error(std::string(kMacOsOnly));
  // A full copy is taken so that rules and exceptions survive the save, which replaces the whole
  // record. The block ends the lock first because `store_filter_settings` locks the same slot
  // itself.
  FilterSettings settings;
  {
    auto held = settings_slot.lock();
    if (!held) return Error("Filter settings are unavailable");
    if (!(*held)->has_value()) return Error("Filter settings are not initialized");
    settings = ***held;
  }
  settings.enabled = false;
  // Runs even when filtering was already off; the view describes what was stored.
  return filtering::store_filter_settings(settings_slot, path_slot, std::move(settings));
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

void register_filtering_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Flag;
  using dispatch::Text;

  table.add("get_filter_settings", Arguments{}, [](CommandContext& context) -> CommandReply {
    return view_reply(get_filter_settings(context.caller_label, *context.state.filter_settings));
  });
  table.add("set_filtering_enabled", Arguments{Flag{"enabled"}},
            [](CommandContext& context, bool enabled) -> CommandReply {
              return view_reply(set_filtering_enabled(context.caller_label, enabled,
                                                      *context.state.filter_settings,
                                                      *context.state.filter_settings_path));
            });
  // Both arguments are required although this platform uses neither.
  table.add("set_filter_site_exception", Arguments{Text{"domain"}, Flag{"enabled"}},
            [](CommandContext& context, const std::string&, bool) -> CommandReply {
              return view_reply(set_filter_site_exception(context.caller_label));
            });
  table.add("update_filter_list", Arguments{}, [](CommandContext& context) -> CommandReply {
    return view_reply(update_filter_list(context.caller_label));
  });
}

}  // namespace zelo::commands

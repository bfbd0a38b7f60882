/*
 * Fixes which commands exist and how each is run, and keeps the arm that carries each one out. An
 * entry's position in kCommands is also its slot in arms_: add finds the entry by name and fills
 * that slot, and arm goes from the entry back to the slot. A command that answers after its arm
 * has returned gets its callback from CommandContext::answer_later.
 */
#include "dispatch/command_table.h"

#include <stdexcept>

namespace zelo::dispatch {

namespace {

constexpr RunMode at_once = RunMode::kAtOnce;
constexpr RunMode task = RunMode::kTask;

// More entries than kCommandCount don't compile, but fewer do and leave default entries at the
// end, so change the count together with the list.
constexpr std::array<CommandEntry, kCommandCount> kCommands = {{
    {"reload", at_once},
    {"go_back", at_once},
    {"go_forward", at_once},
    {"stop_loading", at_once},
    {"navigate", at_once},
    {"find_in_page", task},
    {"create_tab", task},
    {"select_tab", at_once},
    {"close_tab", at_once},
    {"reorder_tabs", at_once},
    {"cycle_tab", at_once},
    {"reopen_closed_tab", task},
    {"get_browser_state", at_once},
    {"set_view_bounds", at_once},
    {"set_settings_open", at_once},
    {"toggle_devtools", at_once},
    {"move_tab_to_new_window", task},
    {"get_split_tabs", at_once},
    {"split_tab", at_once},
    {"clear_tab_split", at_once},
    {"resize_tab_split", at_once},
    {"set_tab_dragging", at_once},
    {"sync_page_url", at_once},
    {"focus_browser_tab", at_once},
    {"open_link_in_new_tab", task},
    {"open_link_in_new_window", task},
    {"open_link_in_tab_folder", task},
    {"get_tab_folders", task},
    {"get_external_browsers", at_once},
    {"open_in_external_browser", task},
    {"set_page_context_menu_enabled", at_once},
    {"control_address_suggestions_popover", at_once},
    {"select_address_suggestion", at_once},
    {"get_downloads", at_once},
    {"reveal_download", at_once},
    {"control_downloads_popover", task},
    {"get_page_security_info", task},
    {"toggle_page_security_popover", task},
    {"update_page_security_popover", task},
    {"save_full_page_screenshot", task},
    {"take_launch_request", at_once},
    {"sync_tab_position_menu", at_once},
    {"get_history", at_once},
    {"search_history", at_once},
    {"clear_history", at_once},
    {"clear_browsing_data", at_once},
    {"load_bookmarks", at_once},
    {"save_bookmarks", at_once},
    {"import_bookmarks_html", task},
    {"export_bookmarks_html", at_once},
    {"get_tab_favicon", task},
    {"get_filter_settings", at_once},
    {"set_filtering_enabled", task},
    {"set_filter_site_exception", task},
    {"update_filter_list", task},
}};

}  // namespace

std::span<const CommandEntry> command_entries() { return kCommands; }

// Compares exactly, including case, and gives null for an unknown name. The pointer leads into the
// static array and stays valid.
const CommandEntry* find_command(std::string_view name) {
  for (const auto& entry : kCommands) {
    if (entry.name.size() == name.size() && entry.name == name) return &entry;
  }
  return nullptr;
}

// Gives an empty label when there is no caller.
std::string CommandContext::caller_window_label() const {
  return caller ? caller->window_label() : std::string();
}

// Sets the flag and returns a callback holding its own copy of the reply, so it can run after this
// context is gone. `reply` is dereferenced without a check and must be set. The callback resolves
// with the text of a success or rejects with the error's message.
CommandContext::Answer CommandContext::answer_later() {
  answered_later = true;
  return [reply = *reply](Result<std::string> answer) {
    if (answer) {
      reply.resolve(std::move(answer).value());
    } else {
      reply.reject(std::move(answer).error().message);
    }
  };
}

// An unknown name or a second arm for the same command is a programming error and throws.
void CommandTable::add(std::string_view name, CommandArm arm) {
  const CommandEntry* entry = find_command(name);
  if (entry == nullptr) throw std::logic_error("no command named " + std::string(name));
  // The distance from the start of the array is the slot: "reload" gives 0, "go_back" gives 1.
  auto& slot = arms_[static_cast<std::size_t>(entry - kCommands.data())];
  if (slot) throw std::logic_error("command " + std::string(name) + " has an arm already");
  slot = std::move(arm);
}

// `entry` must be an element of kCommands itself, as find_command and command_entries hand out;
// the address of a copy would give a meaningless index. Null means that no arm has been added.
const CommandArm* CommandTable::arm(const CommandEntry& entry) const {
  const auto& slot = arms_[static_cast<std::size_t>(&entry - kCommands.data())];
  return slot ? &slot : nullptr;
}

}  // namespace zelo::dispatch

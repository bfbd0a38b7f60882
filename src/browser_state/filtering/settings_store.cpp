/*
 * Loads, checks and saves the filter settings file and updates the settings held in memory.
 * Loading falls back to built-in defaults when the file is missing or unusable; saving first moves
 * an unusable file aside and then replaces the file by way of a temporary one. Saves take one
 * process-wide mutex. Storing holds it across both the file and the swap in memory, so two callers
 * cannot leave the file with one's settings and memory with the other's.
 */
#include "browser_state/filtering/settings_store.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <string>
#include <system_error>

#include "browser_state/filtering/site_domain.h"
#include "browser_state/filtering/starter_rules.h"
#include "content_rules/exceptions.h"
#include "files/file_io.h"
#include "records/filter_settings_json.h"

namespace zelo::filtering {
namespace {

// Serialises every save of filter settings in the process, and in
// `store_filter_settings` the save together with the swap in memory.
std::mutex& save_mutex() {
  // The language guarantees that a function-local static is built once, even when several threads
  // arrive first.
  static std::mutex mutex;
  return mutex;
}

// The settings `content` holds when they can be used as they stand, before
// the exceptions are normalised.
std::optional<FilterSettings> usable_settings(std::string_view content) {
  // Loading and moving aside both ask this function, so a file that loading passes over for the
  // defaults is not overwritten by a save.
  Result<FilterSettings> parsed = records::read_filter_settings(content);
  if (!parsed.ok() || parsed->version != 1) return std::nullopt;
  if (!content_rules::check_compiled_rules(parsed->compiled_rules).ok()) return std::nullopt;
  return std::move(parsed).value();
}

// `text` on one line: control characters and bytes outside printable ASCII
// written as \xNN.
std::string printable(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  for (const char c : text) {
    // Where char is signed, bytes from 0x80 on are negative; without the cast they would index
    // outside kHex.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '"') {
      out += "\\x";
      // A newline, 0x0A, gives the digits 0 and a, so it is written as \x0a.
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

// An entry that cannot be normalised is reported and dropped, and the others are kept.
std::vector<std::string> normalized_exceptions(const std::vector<std::string>& stored) {
  std::vector<std::string> exceptions;
  exceptions.reserve(stored.size());
  for (const std::string& entry : stored) {
    Result<std::string> domain = normalize_site_domain(entry);
    if (domain.ok()) {
      exceptions.push_back(std::move(domain).value());
    } else {
      std::fprintf(stderr, "dropping stored filter site exception \"%s\": %s\n",
                   printable(entry).c_str(), domain.message().c_str());
    }
  }
  // Normalising can make two entries equal. std::unique removes only neighbours, so the sort has
  // to come first.
  std::sort(exceptions.begin(), exceptions.end());
  exceptions.erase(std::unique(exceptions.begin(), exceptions.end()), exceptions.end());
  return exceptions;
}

// A file at `path` that would not load is moved aside (see
// files::move_aside_unreadable) so that a later save does not replace it.
Result<void> move_aside_if_unusable(const std::filesystem::path& path) {
  Result<std::string> content = files::read_whole_file(path);
  if (!content) {
    std::error_code error;
    // A missing file leaves nothing to keep. One that exists but cannot be read goes on to be
    // moved aside.
    if (std::filesystem::status(path, error).type() == std::filesystem::file_type::not_found) return {};
  } else if (usable_settings(*content)) {
    return {};
  }
  Result<std::filesystem::path> aside = files::move_aside_unreadable(path);
  if (!aside) return std::move(aside).error();
  std::fprintf(stderr, "could not read filter settings; kept the old file as %s\n", aside->c_str());
  return {};
}

// The caller must hold save_mutex(). The mutex is not recursive, so taking it here would deadlock
// store_filter_settings.
Result<void> save_unlocked(const std::filesystem::path& path, const FilterSettings& settings) {
  if (path.empty() || !path.has_relative_path()) {
    return Error("Filter settings path has no parent");
  }
  const std::filesystem::path directory = path.parent_path();
  // A bare file name has an empty parent and needs no directory made.
  if (!directory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return Error(files::os_error_text(error));
  }
  const std::string text = records::write_filter_settings_json(settings);
  if (Result<void> moved = move_aside_if_unusable(path); !moved.ok()) return moved;
  std::filesystem::path temporary = path;
  // The dot is added by replace_extension: a path ending in a.json gives a.json.tmp in the same
  // directory.
  temporary.replace_extension("json.tmp");
  return files::replace_file(path, temporary, text);
}

}  // namespace

Result<FilterSettings> default_filter_settings() {
  Result<content_rules::CompiledFilterList> compiled =
      content_rules::compile_filter_rules(kStarterRules, {});
  if (!compiled.ok()) return std::move(compiled).error();
  // The defaults pass the same check as a loaded file, so once saved they are not refused for
  // their rules at the next load.
  if (Result<void> checked = content_rules::check_compiled_rules(compiled->rules_json);
      !checked.ok()) {
    return std::move(checked).error();
  }
  FilterSettings settings;
  settings.version = 1;
  settings.enabled = false;
  settings.source_url = std::string(kEasyListUrl);
  settings.updated_at = std::nullopt;
  settings.accepted_rules = compiled->converted_rules;
  settings.raw_rules = std::string(kStarterRules);
  settings.compiled_rules = std::move(compiled->rules_json);
  return settings;
}

// An unreadable or unusable file is no error here; the only errors come from building the
// defaults.
Result<FilterSettings> load_filter_settings(const std::filesystem::path& path) {
  Result<std::string> content = files::read_whole_file(path);
  if (!content) return default_filter_settings();
  std::optional<FilterSettings> settings = usable_settings(*content);
  if (!settings) return default_filter_settings();
  settings->exceptions = normalized_exceptions(settings->exceptions);
  return std::move(*settings);
}

Result<void> save_filter_settings(const std::filesystem::path& path,
                                  const FilterSettings& settings) {
  const std::lock_guard<std::mutex> lock(save_mutex());
  return save_unlocked(path, settings);
}

Result<FilterSettings> prepare_filter_settings(const std::filesystem::path& path) {
  Result<FilterSettings> settings = load_filter_settings(path);
  if (!settings.ok()) return settings;
  // No file: its metadata cannot be read.
  std::error_code error;
  const std::filesystem::file_status status = std::filesystem::status(path, error);
  // Only a missing file or a failed status query leads to a write. An unusable file that exists
  // stays untouched until a later save moves it aside.
  if (error || status.type() == std::filesystem::file_type::not_found) {
    if (Result<void> saved = save_filter_settings(path, *settings); !saved.ok()) {
      return std::move(saved).error();
    }
  }
  return settings;
}

FilterSettingsView view_of(const FilterSettings& settings) {
  return FilterSettingsView{settings.enabled, settings.source_url, settings.updated_at,
                            settings.accepted_rules, settings.exceptions};
}

Result<FilterSettingsView> store_filter_settings(FilterSettingsSlot& settings_slot,
                                                 FilterSettingsPathSlot& path_slot,
                                                 FilterSettings settings) {
  const std::lock_guard<std::mutex> save_lock(save_mutex());
  std::filesystem::path path;
  {
    // The path is copied and its lock released at the end of this block, so the slot is not held
    // during the file work.
    auto held = path_slot.lock();
    if (!held || !(*held)->has_value()) return Error("Filter settings path is unavailable");
    // The stars unwrap the result, the lock and the optional, in that order.
    path = ***held;
  }
  // When the save fails, the settings in memory stay as they were.
  if (Result<void> saved = save_unlocked(path, settings); !saved.ok()) {
    return std::move(saved).error();
  }
  // Built before the settings are moved into the slot, which leaves them emptied.
  FilterSettingsView view = view_of(settings);
  auto held = settings_slot.lock();
  if (!held) return Error("Filter settings are unavailable");
  **held = std::move(settings);
  return view;
}

}  // namespace zelo::filtering

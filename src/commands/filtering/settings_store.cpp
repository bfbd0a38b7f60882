/*
 * Keeps the filter settings in a JSON file and in a shared slot in memory. Loading reads the file
 * and tests it with `usable_settings`, falling back to built-in defaults; preparing does the same
 * and writes a file when there is none. Saving writes a temporary file, syncs it, moves an
 * unusable old file aside and renames the new one into place. `store_filter_settings` saves first
 * and changes memory after that has worked, under one process-wide mutex shared with
 * `save_filter_settings`.
 */
#include "commands/filtering/settings_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <string>
#include <system_error>
#include <variant>

#include "browser/tabs/labels.h"
#include "commands/filtering/site_domain.h"
#include "commands/filtering/starter_rules.h"
#include "content_rules/exceptions.h"
#include "records/filter_settings_json.h"

namespace zelo::filtering {
namespace {

// Serialises every save of filter settings in the process, and in
// `store_filter_settings` the save together with the swap in memory.
std::mutex& save_mutex() {
  static std::mutex mutex;
  return mutex;
}

// Code 2 on Linux, for example, gives "No such file or directory (os error 2)".
std::string system_error_text(int code) {
  return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")";
}

std::string system_error_text(const std::error_code& error) {
  // The values of these two categories are errno numbers, which `strerror` understands; a code
  // from another category has to supply its own text.
  if (error.category() == std::system_category() || error.category() == std::generic_category()) {
    return system_error_text(error.value());
  }
  return error.message();
}

// The whole file, or the errno of the failure.
std::variant<std::string, int> read_file(const std::filesystem::path& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno;
  std::string content;
  char buffer[65536];
  while (true) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0) {
      if (errno == EINTR) continue;
      // Kept before `close`, which may overwrite errno.
      const int error = errno;
      ::close(fd);
      return error;
    }
    if (n == 0) break;
    content.append(buffer, static_cast<size_t>(n));
  }
  ::close(fd);
  return content;
}

// The settings `content` holds when they can be used as they stand, before
// the exceptions are normalised.
std::optional<FilterSettings> usable_settings(std::string_view content) {
  Result<FilterSettings> parsed = records::read_filter_settings(content);
  // A version other than 1 is treated like text that does not parse. Compiled rules that fail
  // their check also make the content unusable as a whole.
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
    // The cast keeps bytes from 0x80 up from turning negative where char is signed, which would
    // break the range test and the table index. Byte 0xC3 becomes \xc3. Backslash and quote are
    // escaped too, so an entry cannot imitate an escape or end the quotes around it in the log.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte >= 0x7F || c == '\\' || c == '"') {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
  return out;
}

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
  // Sorting comes first since `unique` removes equal neighbours only: b, a, b becomes a, b, b and
  // then a, b.
  std::sort(exceptions.begin(), exceptions.end());
  exceptions.erase(std::unique(exceptions.begin(), exceptions.end()), exceptions.end());
  return exceptions;
}

Result<void> write_all(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return Error(system_error_text(errno));
    }
    // `write` may take fewer bytes than asked: of 10 bytes with 4 written, the last 6 go into the
    // next round.
    text.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

// A file at `path` that would not load is renamed to the first free sibling
// of "<name>.unreadable", "<name>.2.unreadable", ... so that a later save does
// not replace it.
Result<void> move_aside_if_unusable(const std::filesystem::path& path) {
  std::variant<std::string, int> content = read_file(path);
  // A missing file needs no rescue. Any other read error counts as unusable and the file is moved.
  if (const int* error = std::get_if<int>(&content); error != nullptr && *error == ENOENT) {
    return {};
  }
  if (const std::string* text = std::get_if<std::string>(&content);
      text != nullptr && usable_settings(*text)) {
    return {};
  }
  std::filesystem::path aside = path;
  aside += ".unreadable";
  // `symlink_status` looks at the link itself, so a dangling link still counts as a taken name.
  // With a.json.unreadable taken, the next try is a.json.2.unreadable.
  for (int n = 2; std::filesystem::symlink_status(aside).type() !=
                  std::filesystem::file_type::not_found;
       ++n) {
    aside = path;
    aside += "." + std::to_string(n) + ".unreadable";
  }
  if (::rename(path.c_str(), aside.c_str()) != 0) return Error(system_error_text(errno));
  std::fprintf(stderr, "could not read filter settings; kept the old file as %s\n",
               aside.c_str());
  return {};
}

// The caller must hold `save_mutex`, as saves of the same path share one temporary file. It is not
// locked here because `store_filter_settings` already holds it, and locking a std::mutex twice in
// one thread is undefined.
Result<void> save_unlocked(const std::filesystem::path& path, const FilterSettings& settings) {
  if (path.empty() || !path.has_relative_path()) {
    return Error("Filter settings path has no parent");
  }
  const std::filesystem::path directory = path.parent_path();
  if (!directory.empty()) {
    std::error_code error;
    std::filesystem::create_directories(directory, error);
    if (error) return Error(system_error_text(error));
  }
  const std::string text = records::write_filter_settings_json(settings);

  std::filesystem::path temporary = path;
  // Staying in the same directory keeps the rename within one file system: a.json is first written
  // as a.json.tmp.
  temporary.replace_extension("json.tmp");
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return Error(system_error_text(errno));
  Result<void> written = write_all(fd, text);
  // The data must be on disk before the rename, or a crash could leave the final name on an
  // incomplete file.
  if (written.ok() && ::fsync(fd) != 0) written = Error(system_error_text(errno));
  // `close` stands first in the condition so that it runs even after a failure; the earlier error
  // is the one kept.
  if (::close(fd) != 0 && written.ok()) written = Error(system_error_text(errno));
  if (!written.ok()) return written;

  // Done once the new file is complete, so a failed write leaves the old one where it was.
  if (Result<void> moved = move_aside_if_unusable(path); !moved.ok()) return moved;
  if (::rename(temporary.c_str(), path.c_str()) != 0) return Error(system_error_text(errno));
  // Make the rename itself durable.
  const int dir_fd =
      ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  // Failing to open or sync the directory is ignored, since the new file is already in place.
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
  return {};
}

}  // namespace

// Builds settings from the starter rules, with no site exceptions and filtering off. Rules that do
// not compile or fail the check are reported as an error.
Result<FilterSettings> default_filter_settings() {
  Result<content_rules::CompiledFilterList> compiled =
      content_rules::compile_filter_rules(kStarterRules, {});
  if (!compiled.ok()) return std::move(compiled).error();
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

Result<FilterSettings> load_filter_settings(const std::filesystem::path& path) {
  std::variant<std::string, int> content = read_file(path);
  const std::string* text = std::get_if<std::string>(&content);
  // Any read failure, not just a missing file, gives the defaults. Nothing is written or moved
  // here, so an unusable file stays until the next save.
  if (text == nullptr) return default_filter_settings();
  std::optional<FilterSettings> settings = usable_settings(*text);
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
  if (error || status.type() == std::filesystem::file_type::not_found) {
    if (Result<void> saved = save_filter_settings(path, *settings); !saved.ok()) {
      return std::move(saved).error();
    }
  }
  return settings;
}

// Leaves out the version and both the raw and the compiled rules.
FilterSettingsView view_of(const FilterSettings& settings) {
  return FilterSettingsView{settings.enabled, settings.source_url, settings.updated_at,
                            settings.accepted_rules, settings.exceptions};
}

Result<FilterSettingsView> get_filter_settings(std::string_view caller_label,
                                               FilterSettingsSlot& settings) {
  if (!browser::is_trusted_browser_label(caller_label)) {
    return Error("Filter settings are only available to the trusted browser UI");
  }
  auto held = settings.lock();
  if (!held) return Error("Filter settings are unavailable");
  if (!(*held)->has_value()) return Error("Filter settings are not initialized");
  return view_of(***held);
}

Result<FilterSettingsView> store_filter_settings(FilterSettingsSlot& settings_slot,
                                                 FilterSettingsPathSlot& path_slot,
                                                 FilterSettings settings) {
  const std::lock_guard<std::mutex> save_lock(save_mutex());
  std::filesystem::path path;
  {
    // The path is copied under its own lock, which ends before the disk work.
    auto held = path_slot.lock();
    if (!held || !(*held)->has_value()) return Error("Filter settings path is unavailable");
    path = ***held;
  }
  if (Result<void> saved = save_unlocked(path, settings); !saved.ok()) {
    return std::move(saved).error();
  }
  // The view has to be made before `settings` is moved into the slot.
  FilterSettingsView view = view_of(settings);
  auto held = settings_slot.lock();
  if (!held) return Error("Filter settings are unavailable");
  **held = std::move(settings);
  return view;
}

}  // namespace zelo::filtering

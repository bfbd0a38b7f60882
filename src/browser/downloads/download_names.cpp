#include "browser/downloads/download_names.h"

#include <algorithm>
#include <system_error>

#include "text/utf8.h"
#include "url/url.h"

namespace zelo::browser {
namespace {

bool keeps(char32_t c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
         c == '.' || c == '_';
}

// The name split at its last "." that is not its first character.
struct NameParts {
  std::string_view stem;
  std::string_view extension;  // without the "."; empty when there is none
  bool has_extension = false;
};

NameParts split_extension(std::string_view name) {
  const std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos || dot == 0) return {name, {}, false};
  return {name.substr(0, dot), name.substr(dot + 1), true};
}

// The name without the dots at its start and end; empty when nothing else
// is left.
std::string_view without_outer_dots(std::string_view name) {
  const std::size_t first = name.find_first_not_of('.');
  if (first == std::string_view::npos) return {};
  return name.substr(first, name.find_last_not_of('.') - first + 1);
}

// Joins stem, suffix and extension, cutting the stem so the whole name stays
// within the download-name limit; the extension goes too where nothing of
// the stem would be left.
std::string fit_name(std::string_view stem, std::string_view suffix, const NameParts& parts) {
  std::string extension = parts.has_extension ? "." + std::string(parts.extension) : std::string();
  if (suffix.size() + extension.size() >= kMaxDownloadNameBytes) extension.clear();
  const std::size_t room = kMaxDownloadNameBytes - suffix.size() - extension.size();
  std::string name(stem.substr(0, std::min(stem.size(), room)));
  return name + std::string(suffix) + extension;
}

bool is_taken(const std::filesystem::path& candidate,
              std::span<const std::filesystem::path> other_paths) {
  std::error_code error;
  const auto status = std::filesystem::symlink_status(candidate, error);
  if (!error && status.type() != std::filesystem::file_type::not_found) return true;
  return std::find(other_paths.begin(), other_paths.end(), candidate) != other_paths.end();
}

}  // namespace

std::string sanitize_download_file_name(std::string_view text) {
  const std::string well_formed = text::to_well_formed_utf8(text);
  std::string out;
  out.reserve(well_formed.size());
  for (std::size_t at = 0; at < well_formed.size();) {
    char32_t scalar = 0;
    const std::size_t length = text::decode_utf8(well_formed, at, scalar);
    out += keeps(scalar) ? static_cast<char>(scalar) : '_';
    at += length == 0 ? 1 : length;
  }
  return out;
}

std::string download_file_name(std::string_view url_text) {
  std::string segment;
  if (auto parsed = url::parse(url_text); parsed && !parsed->has_opaque_path() &&
                                          !parsed->path().empty()) {
    segment = parsed->path().back();
  }
  const std::string sanitised = sanitize_download_file_name(segment);
  std::string name(without_outer_dots(sanitised));
  if (name.size() > kMaxDownloadNameBytes) {
    // Cutting to the limit may end the name at a dot again.
    const NameParts parts = split_extension(name);
    name = std::string(without_outer_dots(fit_name(parts.stem, "", parts)));
  }
  if (name.empty()) return std::string(kDefaultDownloadName);
  return name;
}

std::filesystem::path unique_download_path(const std::filesystem::path& folder,
                                           std::string_view file_name,
                                           std::span<const std::filesystem::path> other_paths) {
  std::filesystem::path candidate = folder / file_name;
  if (!is_taken(candidate, other_paths)) return candidate;
  NameParts parts = split_extension(file_name);
  if (parts.stem.empty() || !text::is_valid_utf8(parts.stem)) parts.stem = kDefaultDownloadName;
  for (std::uint64_t n = 1;; ++n) {
    candidate = folder / fit_name(parts.stem, " (" + std::to_string(n) + ")", parts);
    if (!is_taken(candidate, other_paths)) return candidate;
  }
}

}  // namespace zelo::browser

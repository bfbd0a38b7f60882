#pragma once

// The content-filter settings as stored in `filtering.json`, and the part of
// them the UI receives.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelo::records {

struct FilterSettings {
  std::uint32_t version = 1;
  bool enabled = false;
  std::vector<std::string> exceptions;  // site domains
  std::string source_url;
  std::optional<std::uint64_t> updated_at;  // UNIX seconds; none when never updated
  std::uint64_t accepted_rules = 0;
  std::string raw_rules;
  std::string compiled_rules;  // the compiled rule array as JSON text

  friend bool operator==(const FilterSettings&, const FilterSettings&) = default;
};

struct FilterSettingsView {
  bool enabled = false;
  std::string source_url;
  std::optional<std::uint64_t> updated_at;
  std::uint64_t accepted_rules = 0;
  std::vector<std::string> exceptions;

  friend bool operator==(const FilterSettingsView&, const FilterSettingsView&) = default;
};

}  // namespace zelo::records

#pragma once

// The filter-list compiler: turns filter-list text in the EasyList syntax into
// content-blocking rule JSON. Only domain-anchored block filters (`||host^`),
// their `@@` exceptions and a few resource-type and party options are
// accepted; every other rule line is refused with a reason and its line number.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelo::content_rules {

inline constexpr uint64_t kMaxFilterListBytes = 8'388'608;
inline constexpr uint64_t kMaxFilterRuleLines = 80'000;

// Reasons for refusing a line, in the order their tests run.
namespace reason {
inline constexpr std::string_view kPatternShape =
    "only domain-anchored ||domain^ patterns are supported";
inline constexpr std::string_view kDomainForm =
    "domain must be a lowercase ASCII hostname without wildcards or a port";
inline constexpr std::string_view kDomainCase = "domain must be lowercase ASCII";
inline constexpr std::string_view kOption =
    "resource type or modifier is outside the supported subset";
inline constexpr std::string_view kSecondParty = "only one party constraint is supported";
inline constexpr std::string_view kNotConverted =
    "upstream converter did not emit an equivalent content rule";
}  // namespace reason

struct RejectedFilterRule {
  std::string rule;         // the trimmed line as tested
  std::string_view reason;  // one of the constants above
  uint64_t line = 0;        // physical line number, from 1

  friend bool operator==(const RejectedFilterRule&, const RejectedFilterRule&) = default;
};

struct CompiledFilterList {
  std::string rules_json;
  // Validation refusals in line order, then accepted lines that gave no rule.
  std::vector<RejectedFilterRule> rejected_rules;
  // Accepted lines that gave at least one rule (each repetition counts).
  uint64_t converted_rules = 0;
};

Result<CompiledFilterList> compile_filter_list(std::string_view text);

}  // namespace zelo::content_rules

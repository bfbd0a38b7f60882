#pragma once

// The library's entry: compile a filter list and exempt site domains from its
// blocking rules; and the check every stored rule text must pass.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "content_rules/compiler.h"

namespace zelo::content_rules {

inline constexpr uint64_t kMaxCompiledRules = 50'000;

// Compiles `text`; with site domains given, every "block" rule's
// "unless-domain" list gains each domain and "*" + domain (those not present
// yet), and the rule array is written back compactly with sorted members.
Result<CompiledFilterList> compile_filter_rules(std::string_view text,
                                                const std::vector<std::string>& exception_domains);

// The merge step of compile_filter_rules on its own: every rule whose action
// type is exactly "block" gets the expanded domains it lacks appended to its
// trigger's "unless-domain" array (created when missing); other rules are
// left alone. The array comes back compact with sorted members and must pass
// check_compiled_rules.
Result<std::string> add_exception_domains(std::string_view rules_json,
                                          const std::vector<std::string>& domains);

// A usable rule text is one JSON array of at most 50,000 elements.
Result<void> check_compiled_rules(std::string_view rules_json);

// A, B -> A, *A, B, *B.
std::vector<std::string> expand_exception_domains(const std::vector<std::string>& domains);

}  // namespace zelo::content_rules

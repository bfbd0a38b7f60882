/*
 * Compiles a filter list in one pass over its lines: each rule line is trimmed, validated and,
 * when accepted, handed at once to a RuleListBuilder, which writes the JSON. Lines refused by
 * validation go into the result during the pass; accepted lines that gave no rule are added after
 * it, so the two groups stay apart. Lines, filters and lookup keys are views into the caller's
 * text, which must stay alive and unchanged until the call returns; the rejected rules hold their
 * own copies. Exceeding the size or line limit fails the whole list, with no partial result.
 */
#include "content_rules/compiler.h"

#include <optional>
#include <unordered_map>
#include <variant>

#include "content_rules/convert.h"
#include "content_rules/rule.h"
#include "text/white_space.h"

namespace zelo::content_rules {
namespace {

// Calls `visit(line)` for each line of `text`: split at LF, a CR right before
// the LF goes with it, no empty line after a final LF.
template <typename Visit>
bool for_each_line(std::string_view text, Visit&& visit) {
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // The next start is fixed before a CR is cut from the end. For "a\r\nb" the LF is at 2, so
    // next is 3 while end drops to 1, giving "a" and then "b".
    const size_t next = end == std::string_view::npos ? text.size() : end + 1;
    if (end == std::string_view::npos) {
      end = text.size();
    } else if (end > start && text[end - 1] == '\r') {
      --end;
    }
    // A false from the visitor stops the scan and becomes the result, which is how the caller
    // learns that its limit was hit.
    if (!visit(text.substr(start, end - start))) return false;
    start = next;
  }
  return true;
}

bool is_label_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Checks label by label; a single label such as "localhost" passes. Upper case passes as well, so
// that the caller can refuse it with a reason of its own.
bool valid_domain_form(std::string_view domain) {
  if (domain.empty() || domain.front() == '.' || domain.back() == '.') return false;
  size_t start = 0;
  while (true) {
    size_t end = domain.find('.', start);
    if (end == std::string_view::npos) end = domain.size();
    const std::string_view label = domain.substr(start, end - start);
    // The empty test comes first because front() and back() need at least one character. "a..b"
    // fails here, on the empty label that starts at 2.
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return false;
    }
    for (const char c : label) {
      // Non-ASCII bytes fail here too.
      if (!is_label_char(c)) return false;
    }
    if (end == domain.size()) return true;
    start = end + 1;
  }
}

bool has_upper_case(std::string_view domain) {
  for (const char c : domain) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// One row of the option table. An option with resource set but no type still marks the filter as
// restricted by resource type, though it adds nothing to the set.
struct Option {
  std::string_view name;
  std::optional<ContentBlockingResourceType> type;  // resource options that map to a type
  bool resource = false;
  bool other = false;
  std::optional<ContentBlockingLoadType> party;
};

// Names are compared whole and case-sensitively. "~third-party" is a row of its own, not a general
// negation, so "~image" finds no row and is refused.
const Option kOptions[] = {
    {"font", ContentBlockingResourceType::Font, true, false, std::nullopt},
    {"image", ContentBlockingResourceType::Image, true, false, std::nullopt},
    {"media", ContentBlockingResourceType::Media, true, false, std::nullopt},
    {"other", std::nullopt, true, true, std::nullopt},
    {"script", ContentBlockingResourceType::Script, true, false, std::nullopt},
    {"document", std::nullopt, true, false, std::nullopt},
    {"stylesheet", ContentBlockingResourceType::StyleSheet, true, false, std::nullopt},
    {"subdocument", ContentBlockingResourceType::Document, true, false, std::nullopt},
    {"xmlhttprequest", ContentBlockingResourceType::Raw, true, false, std::nullopt},
    {"third-party", std::nullopt, false, false, ContentBlockingLoadType::ThirdParty},
    {"~third-party", std::nullopt, false, false, ContentBlockingLoadType::FirstParty},
};

// Validates one trimmed, non-empty rule line. Gives the filter, or the reason
// it is refused.
std::variant<NetworkFilter, std::string_view> validate(std::string_view line) {
  NetworkFilter filter;
  std::string_view body = line;
  if (body.starts_with("@@")) {
    filter.exception = true;
    body.remove_prefix(2);
  }
  // Without a '$' this is npos, and substr then takes the whole body as the pattern.
  const size_t dollar = body.find('$');
  const std::string_view pattern = body.substr(0, dollar);
  if (pattern.size() < 3 || !pattern.starts_with("||") || !pattern.ends_with("^")) {
    return reason::kPatternShape;
  }
  // "||example.com^" has 14 characters, so 11 are taken from position 2. "||^" gives an empty
  // domain, which the form test refuses.
  const std::string_view domain = pattern.substr(2, pattern.size() - 3);
  if (!valid_domain_form(domain)) return reason::kDomainForm;
  if (has_upper_case(domain)) return reason::kDomainCase;
  filter.host = domain;
  if (dollar == std::string_view::npos) return filter;

  std::string_view options = body.substr(dollar + 1);
  // Takes one name per turn: in "script,third-party" the comma is at 6, so 7 characters are
  // removed and "third-party" remains. An empty name, from a bare '$' or a trailing comma, matches
  // no row and refuses the line.
  while (true) {
    const size_t comma = options.find(',');
    const std::string_view name = options.substr(0, comma);
    const Option* match = nullptr;
    for (const Option& option : kOptions) {
      if (option.name == name) {
        match = &option;
        break;
      }
    }
    if (match == nullptr) return reason::kOption;
    if (match->party) {
      // A second party option is refused even when it repeats the first; a repeated resource type
      // merely sets the same bit again.
      if (filter.party) return reason::kSecondParty;
      filter.party = match->party;
    }
    if (match->resource) filter.has_resource_option = true;
    if (match->other) filter.other = true;
    if (match->type) filter.resource_types.insert(*match->type);
    if (comma == std::string_view::npos) break;
    options.remove_prefix(comma + 1);
  }
  return filter;
}

struct AcceptedLine {
  std::string_view text;
  bool converted;
};

}  // namespace

Result<CompiledFilterList> compile_filter_list(std::string_view text) {
  if (text.size() > kMaxFilterListBytes) {
    return Error("filter list exceeds " + std::to_string(kMaxFilterListBytes) + " bytes");
  }
  CompiledFilterList result;
  // The rule text of a typical list is a little more than twice its size.
  RuleListBuilder builder(text.size() * 5 / 2);
  std::vector<AcceptedLine> accepted;
  // The first line on which each accepted text that gave no rule stands: a
  // repeated line is reported with the number of its first occurrence. (The
  // same text always converts alike, so this is all the lookup needs.)
  std::unordered_map<std::string_view, uint64_t> first_line;
  uint64_t line_number = 0;

  const bool within_limit = for_each_line(text, [&](std::string_view raw) {
    const std::string_view line = text::trim_white_space(raw);
    // Counted before blank lines, comments and headers are skipped, so the number is that of the
    // physical line.
    ++line_number;
    if (line.empty() || line.front() == '!' || line.front() == '[') return true;
    // Accepted and refused lines both count, skipped ones do not. With 80,000 recorded, the next
    // rule line ends the scan.
    if (accepted.size() + result.rejected_rules.size() >= kMaxFilterRuleLines) return false;
    auto verdict = validate(line);
    if (const auto* refused = std::get_if<std::string_view>(&verdict)) {
      result.rejected_rules.push_back({std::string(line), *refused, line_number});
      return true;
    }
    const bool converted = builder.add(std::get<NetworkFilter>(verdict));
    if (!converted) first_line.try_emplace(line, line_number);
    accepted.push_back({line, converted});
    return true;
  });
  if (!within_limit) {
    return Error("filter list exceeds " + std::to_string(kMaxFilterRuleLines) + " rules");
  }

  for (const AcceptedLine& line : accepted) {
    if (line.converted) {
      ++result.converted_rules;
    } else {
      result.rejected_rules.push_back(
          {std::string(line.text), reason::kNotConverted, first_line.at(line.text)});
    }
  }
  // finish() uses up the builder, so this must come after the last add().
  result.rules_json = std::move(builder).finish();
  return result;
}

}  // namespace zelo::content_rules

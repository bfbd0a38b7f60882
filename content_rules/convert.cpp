/*
 * Turns each filter into no rule, one or two, and appends them as JSON to one of two strings, for
 * blocking rules and for exceptions. finish() joins the strings, blocking rules first, because an
 * "ignore-previous-rules" action affects only rules that stand before it. A closing rule then
 * lifts blocking from first-party document loads. The host passes through ICU only when it holds a
 * Punycode label.
 */
#include "content_rules/convert.h"

#include <unicode/uidna.h>

#include <memory>

namespace zelo::content_rules {
namespace {

// Tests only the starts of labels: "a.xn--b" is compared at 0 and 2, while "axn--b" does not
// match. The comparison is case-sensitive and so relies on the host being lower-case.
bool has_punycode_label(std::string_view host) {
  for (size_t start = 0; start < host.size();) {
    if (host.substr(start, 4) == "xn--") return true;
    const size_t dot = host.find('.', start);
    if (dot == std::string_view::npos) break;
    start = dot + 1;
  }
  return false;
}

// UTS #46 to-ASCII as URL hosts use it: non-transitional, bidi and joiner
// checks on, no hyphen or DNS-length checks. A host of lower-case LDH labels
// none of which is Punycode maps to itself (without an "xn--" label it cannot
// be a bidi domain name either), so only hosts with such labels need ICU.
std::optional<std::string> host_to_ascii(std::string_view host) {
  if (!has_punycode_label(host)) return std::string(host);
  // A UTS #46 object is immutable and may be shared between threads.
  static const std::unique_ptr<UIDNA, decltype(&uidna_close)> idna = [] {
    // Runs once per process. If opening fails, the stored pointer stays null and every later host
    // with a Punycode label is refused.
    UErrorCode status = U_ZERO_ERROR;
    UIDNA* opened = uidna_openUTS46(
        UIDNA_NONTRANSITIONAL_TO_ASCII | UIDNA_CHECK_BIDI | UIDNA_CHECK_CONTEXTJ, &status);
    return std::unique_ptr<UIDNA, decltype(&uidna_close)>(U_SUCCESS(status) ? opened : nullptr,
                                                           &uidna_close);
  }();
  if (!idna) return std::nullopt;
  UErrorCode status = U_ZERO_ERROR;
  // Errors about empty labels, lengths and hyphens are tolerated; any other, such as undecodable
  // Punycode, refuses the host.
  static constexpr uint32_t ignored = UIDNA_ERROR_EMPTY_LABEL | UIDNA_ERROR_LABEL_TOO_LONG |
                                      UIDNA_ERROR_DOMAIN_NAME_TOO_LONG |
                                      UIDNA_ERROR_LEADING_HYPHEN | UIDNA_ERROR_TRAILING_HYPHEN |
                                      UIDNA_ERROR_HYPHEN_3_4;
  std::string out(host.size() + 16, '\0');
  // The first call may find the buffer too small; ICU then returns the full length needed, and the
  // second call runs with a buffer of that size.
  for (int attempt = 0; attempt < 2; ++attempt) {
    UIDNAInfo info = UIDNA_INFO_INITIALIZER;
    // Must be reset on each turn, since ICU functions return at once when the status passed in is
    // already a failure.
    status = U_ZERO_ERROR;
    const int32_t length =
        uidna_nameToASCII_UTF8(idna.get(), host.data(), static_cast<int32_t>(host.size()),
                               out.data(), static_cast<int32_t>(out.size()), &info, &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
      out.assign(static_cast<size_t>(length), '\0');
      continue;
    }
    if (U_FAILURE(status) || (info.errors & ~ignored) != 0) return std::nullopt;
    // Cuts the unused zero bytes off the buffer, which would otherwise end up in the url-filter.
    out.resize(static_cast<size_t>(length));
    return out;
  }
  return std::nullopt;
}

bool needs_escape(char c) {
  switch (c) {
    case '.': case '+': case '?': case '^': case '$': case '{': case '}':
    case '(': case ')': case '|': case '[': case ']': case '\\':
      return true;
    default:
      return false;
  }
}

// Matches any URL but only first-party documents, and cancels the blocking rules before it for
// them.
ContentBlockingRule first_party_document_rule() {
  ContentBlockingRule rule;
  rule.action.type = ContentBlockingActionType::IgnorePreviousRules;
  rule.trigger.url_filter = ".*";
  ResourceTypeSet document;
  document.insert(ContentBlockingResourceType::Document);
  rule.trigger.resource_type = document;
  rule.trigger.load_type = {ContentBlockingLoadType::FirstParty};
  return rule;
}

}  // namespace

std::string host_url_filter(std::string_view host) {
  std::string filter = "^[^:]+:(//)?([^/]+\\.)?";
  for (const char c : host) {
    if (needs_escape(c)) filter += '\\';
    filter += c;
  }
  return filter;
}

std::vector<ContentBlockingRule> RuleListBuilder::convert(const NetworkFilter& filter) {
  // "$other" alone gives no rule, whereas "$other,image" goes on and gives a rule for images only.
  if (filter.has_resource_option && filter.resource_types.empty() && filter.other) return {};
  const std::optional<std::string> host = host_to_ascii(filter.host);
  if (!host) return {};

  ContentBlockingRule rule;
  rule.action.type = filter.exception ? ContentBlockingActionType::IgnorePreviousRules
                                      : ContentBlockingActionType::Block;
  rule.trigger.url_filter = host_url_filter(*host);
  if (filter.party) rule.trigger.load_type = {*filter.party};
  // Without a resource option the field stays absent, and the rule then applies to all resource
  // types.
  if (filter.has_resource_option) rule.trigger.resource_type = filter.resource_types;

  // For "$script,subdocument" the set is Document and Script, so two rules result: scripts from
  // any party, and documents from third parties only. "$subdocument" alone, or a filter with a
  // party option, stays one rule.
  const bool split = !filter.party &&
                     filter.resource_types.contains(ContentBlockingResourceType::Document) &&
                     filter.resource_types.size() > 1;
  if (!split) return {std::move(rule)};
  // Copied before Document is erased below, so both rules share the action and url-filter.
  ContentBlockingRule documents = rule;
  rule.trigger.resource_type->erase(ContentBlockingResourceType::Document);
  ResourceTypeSet document_only;
  document_only.insert(ContentBlockingResourceType::Document);
  documents.trigger.resource_type = document_only;
  documents.trigger.load_type = {ContentBlockingLoadType::ThirdParty};
  return {std::move(rule), std::move(documents)};
}

// The opening bracket is written here; finish() takes a length of 1 to mean that no blocking rule
// was added.
RuleListBuilder::RuleListBuilder(size_t expected_bytes) : json_("[") {
  json_.reserve(expected_bytes);
}

bool RuleListBuilder::add(const NetworkFilter& filter) {
  const std::vector<ContentBlockingRule> rules = convert(filter);
  std::string& list = filter.exception ? exceptions_json_ : json_;
  for (const ContentBlockingRule& rule : rules) {
    append_rule_json(list, rule);
    list += ',';
  }
  return !rules.empty();
}

// Each stored rule ends in a comma, so the closing rule completes the array: "[" B "," E "," D
// "]". With no rules at all the result is "[]", without the closing rule.
std::string RuleListBuilder::finish() && {
  if (json_.size() == 1 && exceptions_json_.empty()) return "[]";
  json_ += exceptions_json_;
  append_rule_json(json_, first_party_document_rule());
  json_ += ']';
  return std::move(json_);
}

}  // namespace zelo::content_rules

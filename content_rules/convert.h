#pragma once

// Turns accepted network filters (`||host^` with a few options, optionally
// an `@@` exception) into content-blocking rules.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content_rules/rule.h"

namespace zelo::content_rules {

// One filter line of the accepted form, taken apart.
struct NetworkFilter {
  bool exception = false;          // the line began with "@@"
  std::string_view host;           // lower-case LDH labels joined by "."
  bool has_resource_option = false;  // any of the nine resource-type options
  bool other = false;              // the option "other"
  ResourceTypeSet resource_types;  // what the resource-type options map to
  std::optional<ContentBlockingLoadType> party;
};

// The url-filter that matches requests to `host` and its subdomains.
std::string host_url_filter(std::string_view host);

// Converts filters in the order they are added and gives the JSON array of
// their rules: blocking rules in order, then exception rules in order, then
// the first-party document rule (only when any filter gave a rule). The rules
// are written as they are made, so the list never exists as records.
class RuleListBuilder {
 public:
  // `expected_bytes`: a guess at the size of the JSON text, reserved up front.
  explicit RuleListBuilder(size_t expected_bytes = 0);

  // Converts one filter; false when it gives no rule (a refused host, or
  // resource options that map to nothing and include "other").
  bool add(const NetworkFilter& filter);

  std::string finish() &&;

 private:
  // The rules of one filter, in order (none, one, or the two of a split).
  static std::vector<ContentBlockingRule> convert(const NetworkFilter& filter);


  // "[" and the blocking rules, each followed by ",".
  std::string json_;
  // The exception rules, each followed by ",".
  std::string exceptions_json_;
};

}  // namespace zelo::content_rules

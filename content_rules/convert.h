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

// Collects the rules of the filters in the order they are added and gives the
// finished list: blocking rules in order, then exception rules in order, then
// the first-party document rule (only when any filter gave a rule).
class RuleListBuilder {
 public:
  // Converts one filter; false when it gives no rule (a refused host, or
  // resource options that map to nothing and include "other").
  bool add(const NetworkFilter& filter);

  std::vector<ContentBlockingRule> finish() &&;

 private:
  std::vector<ContentBlockingRule> blocking_;
  std::vector<ContentBlockingRule> exceptions_;
};

}  // namespace zelo::content_rules

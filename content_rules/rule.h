#pragma once

// Content-blocking rules in the WebKit content-blocker format, and the
// compact JSON text in which a list of them is stored.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zelo::content_rules {

enum class ContentBlockingActionType : uint8_t {
  Block,
  BlockCookies,
  CssDisplayNone,
  IgnorePreviousRules,
  MakeHttps,
};

enum class ContentBlockingResourceType : uint8_t {
  Document,
  Image,
  StyleSheet,
  Script,
  Font,
  Raw,
  SvgDocument,
  Media,
  Popup,
};

enum class ContentBlockingLoadType : uint8_t {
  FirstParty,
  ThirdParty,
};

// A set of resource types: one bit per value, written in declaration order.
class ResourceTypeSet {
 public:
  void insert(ContentBlockingResourceType type) { bits_ |= bit(type); }
  void erase(ContentBlockingResourceType type) { bits_ &= static_cast<uint16_t>(~bit(type)); }
  bool contains(ContentBlockingResourceType type) const { return (bits_ & bit(type)) != 0; }
  bool empty() const { return bits_ == 0; }
  size_t size() const { return static_cast<size_t>(__builtin_popcount(bits_)); }

  friend bool operator==(const ResourceTypeSet&, const ResourceTypeSet&) = default;

 private:
  static uint16_t bit(ContentBlockingResourceType type) {
    return static_cast<uint16_t>(1u << static_cast<unsigned>(type));
  }
  uint16_t bits_ = 0;
};

struct ContentBlockingAction {
  ContentBlockingActionType type = ContentBlockingActionType::Block;
  std::optional<std::string> selector;

  friend bool operator==(const ContentBlockingAction&, const ContentBlockingAction&) = default;
};

struct ContentBlockingTrigger {
  std::string url_filter;
  std::optional<bool> url_filter_is_case_sensitive;
  std::optional<std::vector<std::string>> if_domain;
  std::optional<std::vector<std::string>> unless_domain;
  std::optional<ResourceTypeSet> resource_type;
  // Empty: the rule has no load condition.
  std::vector<ContentBlockingLoadType> load_type;
  std::optional<std::vector<std::string>> if_top_url;
  std::optional<std::vector<std::string>> unless_top_url;

  friend bool operator==(const ContentBlockingTrigger&, const ContentBlockingTrigger&) = default;
};

struct ContentBlockingRule {
  ContentBlockingAction action;
  ContentBlockingTrigger trigger;

  friend bool operator==(const ContentBlockingRule&, const ContentBlockingRule&) = default;
};

// The texts that stand for the enumeration values in JSON.
const char* to_text(ContentBlockingActionType type);
const char* to_text(ContentBlockingResourceType type);
const char* to_text(ContentBlockingLoadType type);

// Appends one rule as a compact JSON object: members in declaration order,
// absent fields left out, "resource-type" values in declaration order. A list
// of rules is written as "[", the rules separated by ",", then "]". Writing
// into memory cannot fail.
void append_rule_json(std::string& out, const ContentBlockingRule& rule);

}  // namespace zelo::content_rules

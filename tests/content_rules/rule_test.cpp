/*
 * Pins, byte for byte, the JSON written for a single content blocking rule. append_rule_json adds
 * to the string it is given, so json_of starts it from an empty one. The cases fix the member
 * order, the string escapes, and which empty values are written and which are left out.
 */
#include "content_rules/rule.h"

#include <gtest/gtest.h>

namespace zelo::content_rules {
namespace {

std::string json_of(const ContentBlockingRule& rule) {
  std::string out;
  append_rule_json(out, rule);
  return out;
}

TEST(RuleJson, WritesEveryMemberInDeclarationOrderAndLeavesAbsentOnesOut) {
  ContentBlockingRule rule;
  rule.action.type = ContentBlockingActionType::CssDisplayNone;
  rule.action.selector = ".ad";
  rule.trigger.url_filter = "a\"b\\c/d\x01\b\f\n\r\t\x7f\xC3\xA9";
  rule.trigger.url_filter_is_case_sensitive = false;
  rule.trigger.if_domain = std::vector<std::string>{"a.io", "*b.io"};
  // A list that is present but empty is written as [], which differs from an absent one.
  rule.trigger.unless_domain = std::vector<std::string>{};
  ResourceTypeSet types;
  // Inserted in reverse on purpose: the set writes document, svg-document, popup whatever the
  // order of insertion, whereas load_type below keeps the order given.
  for (auto type : {ContentBlockingResourceType::Popup, ContentBlockingResourceType::SvgDocument,
                    ContentBlockingResourceType::Document}) {
    types.insert(type);
  }
  rule.trigger.resource_type = types;
  rule.trigger.load_type = {ContentBlockingLoadType::ThirdParty,
                            ContentBlockingLoadType::FirstParty};
  rule.trigger.if_top_url = std::vector<std::string>{"https://x/"};
  rule.trigger.unless_top_url = std::vector<std::string>{"y"};
  EXPECT_EQ(json_of(rule),
            R"({"action":{"type":"css-display-none","selector":".ad"},"trigger":{)"
            R"("url-filter":"a\"b\\c/d\u0001\b\f\n\r\t)"
            "\x7f\xC3\xA9"
            R"(","url-filter-is-case-sensitive":false,"if-domain":["a.io","*b.io"],)"
            R"("unless-domain":[],"resource-type":["document","svg-document","popup"],)"
            R"("load-type":["third-party","first-party"],"if-top-url":["https://x/"],)"
            R"("unless-top-url":["y"]}})");
}

TEST(RuleJson, AnEmptyResourceSetIsWrittenAndAnEmptyLoadTypeIsNot) {
  ContentBlockingRule rule;
  rule.action.type = ContentBlockingActionType::MakeHttps;
  rule.trigger.url_filter = ".*";
  rule.trigger.resource_type = ResourceTypeSet{};
  EXPECT_EQ(json_of(rule),
            R"({"action":{"type":"make-https"},"trigger":{"url-filter":".*","resource-type":[]}})");
  // The same rule is used again, so the resource set must be reset to drop out of the text;
  // emptying it would still write [].
  rule.action.type = ContentBlockingActionType::BlockCookies;
  rule.trigger.resource_type.reset();
  rule.trigger.url_filter_is_case_sensitive = true;
  EXPECT_EQ(
      json_of(rule),
      R"({"action":{"type":"block-cookies"},"trigger":{"url-filter":".*","url-filter-is-case-sensitive":true}})");
}

}  // namespace
}  // namespace zelo::content_rules

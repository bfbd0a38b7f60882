/*
 * Pins how site exceptions are merged into compiled content rules, and how the result is checked
 * for shape and size. Without domains, compile_filter_rules gives what compile_filter_list gives;
 * with domains, the block rules gain an unless-domain list. add_exception_domains does the same
 * edit on rule text that is already stored, and check_compiled_rules looks at the outer array
 * alone. Merged objects come back with their members in alphabetical order, unlike the compiler's
 * own text, so the expected strings here are sorted.
 */
#include "content_rules/exceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelo::content_rules {
namespace {

// The running number makes the lines distinct, so the result does not depend on how repeated lines
// are treated: a count of 2 gives ||a0.io^ and ||a1.io^.
std::string many_rules(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "||a" + std::to_string(i) + ".io^\n";
  return text;
}

TEST(CompileFilterRules, WithoutExceptionsGivesTheCompilerResultUntouched) {
  // One blocking line, one exception and one refused line, so that the three compared fields have
  // something in them.
  const std::string text = "||a.io^$script\n@@||b.io^\n#bad\n";
  const Result<CompiledFilterList> plain = compile_filter_list(text);
  const Result<CompiledFilterList> entry = compile_filter_rules(text, {});
  ASSERT_TRUE(plain.ok() && entry.ok());
  EXPECT_EQ(entry->rules_json, plain->rules_json);
  EXPECT_EQ(entry->rejected_rules, plain->rejected_rules);
  EXPECT_EQ(entry->converted_rules, plain->converted_rules);

  // 50,000 lines give 50,001 rules: only the check refuses them.
  const Result<CompiledFilterList> large = compile_filter_rules(many_rules(50'000), {});
  // Without domains the oversized result still comes back as a success, so a caller has to run
  // check_compiled_rules itself. With one domain the same input fails during the merge.
  ASSERT_TRUE(large.ok());
  EXPECT_EQ(check_compiled_rules(large->rules_json).message(),
            "compiled content rules exceed the 50000 rule safety limit");
  const Result<CompiledFilterList> merged = compile_filter_rules(many_rules(50'000), {"x.io"});
  ASSERT_FALSE(merged.ok());
  EXPECT_EQ(merged.message(), "compiled content rules exceed the 50000 rule safety limit");
}

TEST(CompileFilterRules, ExemptsSiteDomainsFromBlockingRulesOnly) {
  // The exception line stands first in the input but comes out after the block rule. The second
  // x.io is dropped, and the domains keep the order in which they were first given.
  const Result<CompiledFilterList> merged =
      compile_filter_rules("@@||b.io^\n||a.io^$script,third-party\n#bad\n", {"x.io", "y.io", "x.io"});
  ASSERT_TRUE(merged.ok()) << merged.message();
  EXPECT_EQ(merged->rules_json,
            R"([{"action":{"type":"block"},"trigger":{"load-type":["third-party"],)"
            R"("resource-type":["script"],"unless-domain":["x.io","*x.io","y.io","*y.io"],)"
            R"("url-filter":"^[^:]+:(//)?([^/]+\\.)?a\\.io"}},)"
            R"({"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":"^[^:]+:(//)?([^/]+\\.)?b\\.io"}},)"
            R"({"action":{"type":"ignore-previous-rules"},"trigger":{"load-type":["first-party"],)"
            R"("resource-type":["document"],"url-filter":".*"}}])");
  // Two filter lines were converted although the array holds three rules, since the closing
  // document rule is not counted.
  EXPECT_EQ(merged->converted_rules, 2u);
  ASSERT_EQ(merged->rejected_rules.size(), 1u);
}

struct MergeCase {
  std::string rules;
  std::string expected;  // the merged text, or the error message
  bool fails = false;
};

TEST(AddExceptionDomains, EditsStoredRuleArrays) {
  const std::vector<std::string> domains = {"a.io", "B.io"};
  // In the second case *a.io is already there and is not repeated, while b.io does not count as
  // B.io because the comparison minds case; the stray 1 is kept. An action type of "Block" is not
  // "block", so that rule is left alone, as are elements that are not objects. A block rule needs
  // a trigger object, and one bad rule fails the whole merge even when the rule before it was
  // good.
  const std::vector<MergeCase> cases = {
      {"[]", "[]"},
      {R"([{"trigger":{"url-filter":"x","unless-domain":["*a.io","b.io",1]},"action":{"type":"block"}}])",
       R"([{"action":{"type":"block"},"trigger":{"unless-domain":["*a.io","b.io",1,"a.io","B.io","*B.io"],"url-filter":"x"}}])"},
      {R"([{"action":{"type":"Block","selector":"s"},"trigger":{"z":1,"if-domain":[]}},3,null,"s",[]])",
       R"([{"action":{"selector":"s","type":"Block"},"trigger":{"if-domain":[],"z":1}},3,null,"s",[]])"},
      {R"([{"action":{},"trigger":{}},{"trigger":{}}])", R"([{"action":{},"trigger":{}},{"trigger":{}}])"},
      {R"([{"action":{"type":"block"},"trigger":{"url-filter":"x"}},{"action":{"type":"block"}}])",
       "compiled content rule has no trigger object", true},
      {R"([{"action":{"type":"block"},"trigger":[]}])", "compiled content rule has no trigger object", true},
      {R"([{"action":{"type":"block"},"trigger":{"unless-domain":null}}])",
       "compiled unless-domain must be an array", true},
      {R"({"rules":[]})", "content rule output must be a JSON array", true},
      {"\"[]\"", "content rule output must be a JSON array", true},
  };
  for (const MergeCase& c : cases) {
    const Result<std::string> merged = add_exception_domains(c.rules, domains);
    if (c.fails) {
      ASSERT_FALSE(merged.ok()) << c.rules;
      EXPECT_EQ(merged.message(), c.expected) << c.rules;
    } else {
      ASSERT_TRUE(merged.ok()) << c.rules << ": " << merged.message();
      EXPECT_EQ(*merged, c.expected);
    }
  }
  // Text cut off in the middle has to fail too. The wording is left open here.
  EXPECT_FALSE(add_exception_domains("[1,", domains).ok());
}

TEST(CheckCompiledRules, AcceptsArraysUpToTheSafetyLimit) {
  // The opening 0 and 49,999 nulls make exactly 50,000 elements, and one more goes over the limit.
  // The elements are not rule objects, which shows that the check counts them without looking
  // inside. The bracket is left open so that the text can be ended in several ways.
  std::string at_limit = "[0";
  for (int i = 1; i < 50'000; ++i) at_limit += ",null";
  EXPECT_TRUE(check_compiled_rules(at_limit + "]").ok());
  EXPECT_TRUE(check_compiled_rules(at_limit + "] \t\r\n").ok());
  EXPECT_EQ(check_compiled_rules(at_limit + ",1]").message(),
            "compiled content rules exceed the 50000 rule safety limit");
  EXPECT_TRUE(check_compiled_rules("[]").ok());
  for (const char* not_array : {"{}", "\"[]\"", "12", "null"}) {
    EXPECT_EQ(check_compiled_rules(not_array).message(), "content rule output must be a JSON array");
  }
  // JSON whitespace may follow the array, but other text may not, and a leading byte order mark is
  // refused as well.
  for (const char* broken : {"", "[] x", "[", "[1,]", "\xEF\xBB\xBF[]"}) {
    const Result<void> checked = check_compiled_rules(broken);
    ASSERT_FALSE(checked.ok()) << broken;
    EXPECT_FALSE(checked.message().empty());
  }
}

// In the content blocker format a leading star makes a domain cover its subdomains too. The plain
// name comes first in the pair, an order the merged arrays above rely on.
TEST(ExpandExceptionDomains, PairsEachDomainWithItsWildcard) {
  EXPECT_EQ(expand_exception_domains({}), std::vector<std::string>{});
  EXPECT_EQ(expand_exception_domains({"a", "b"}), (std::vector<std::string>{"a", "*a", "b", "*b"}));
}

}  // namespace
}  // namespace zelo::content_rules

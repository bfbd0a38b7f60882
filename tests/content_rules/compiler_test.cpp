/*
 * Compiles short filter lists written in the Adblock line syntax and compares the outcome exactly:
 * the JSON text of the rules, the number of converted lines and the list of rejected ones. The
 * helpers build the expected JSON, so key order and escaping matter as much as meaning. A bad line
 * is rejected alone with a reason and its line number, while a text over the size or line limit
 * fails as a whole. The later tests cover line numbering, repeated lines, both limits and
 * malformed bytes.
 */
#include "content_rules/compiler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zelo::content_rules {

// Lets GoogleTest print a rejected rule readably when a comparison fails. It stands outside the
// unnamed namespace so that lookup by argument type finds it, and goes through PrintToString so
// that control characters in the rule show up as escapes.
void PrintTo(const RejectedFilterRule& rule, std::ostream* out) {
  *out << "{" << testing::PrintToString(rule.rule) << ", \"" << rule.reason << "\", " << rule.line
       << "}";
}

namespace {

constexpr std::string_view kPrefix = R"(^[^:]+:(//)?([^/]+\\.)?)";

// Expected JSON for one blocking rule. The host must come already escaped for both regex and JSON,
// as in a\\.io, and extra must begin with its own comma because it is placed right after the
// url-filter value inside the trigger.
std::string blocking(std::string_view host_json, std::string_view extra = "") {
  return std::string(R"({"action":{"type":"block"},"trigger":{"url-filter":")") +
         std::string(kPrefix) + std::string(host_json) + "\"" + std::string(extra) + "}}";
}
std::string ignoring(std::string_view host_json, std::string_view extra = "") {
  return std::string(R"({"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":")") +
         std::string(kPrefix) + std::string(host_json) + "\"" + std::string(extra) + "}}";
}
// Closes each list that converts at least one line. It lifts earlier blocks for first-party
// document loads, and since ignore-previous-rules acts only on the rules before it, it has to be
// last.
const std::string kFirstParty =
    R"({"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":".*","resource-type":["document"],"load-type":["first-party"]}})";

// For lists that are expected to compile. A failure is recorded without stopping the test, and an
// empty list is returned so that the caller's checks can still run.
CompiledFilterList compile(std::string_view text) {
  Result<CompiledFilterList> result = compile_filter_list(text);
  EXPECT_TRUE(result.ok()) << (result.ok() ? "" : result.message());
  return result.ok() ? std::move(result).value() : CompiledFilterList{};
}

// Comments, bracketed headers and blank lines, indented or not, count neither as converted nor as
// rejected. With no rule converted the first-party rule is left out as well, so the array is truly
// empty.
TEST(CompileFilterList, NothingToCompileGivesAnEmptyArray) {
  for (const std::string_view text : {"", "\n\n", "! comment\r\n[Adblock Plus 2.0]\n   \n\t!x"}) {
    const CompiledFilterList list = compile(text);
    EXPECT_EQ(list.rules_json, "[]");
    EXPECT_EQ(list.converted_rules, 0u);
    EXPECT_TRUE(list.rejected_rules.empty());
  }
}

TEST(CompileFilterList, OnePlainLineGivesItsRuleAndTheFirstPartyDocumentRule) {
  const CompiledFilterList list = compile("||ads.example-1.com^");
  // The dots of the host are escaped, since a bare dot in a regex matches any character; the
  // hyphen needs no escape.
  EXPECT_EQ(list.rules_json, "[" + blocking(R"(ads\\.example-1\\.com)") + "," + kFirstParty + "]");
  EXPECT_EQ(list.converted_rules, 1u);
  EXPECT_TRUE(list.rejected_rules.empty());
}

// Each accepted line and the rules it gives (without the final first-party rule).
struct ConversionCase {
  std::string_view line;
  std::string expected;
};

TEST(CompileFilterList, ConvertsOptionsAsTheRuleFormatSays) {
  // The document option adds no resource type: alone it leaves an empty array, and next to image
  // only image remains. A repeated type is written once. When subdocument is joined by another
  // type and no party is given, the line splits in two, and the document half is limited to
  // third-party loads; alone, or with ~third-party, it stays one rule.
  const std::vector<ConversionCase> cases = {
      {"||a.io^$third-party", blocking(R"(a\\.io)", R"(,"load-type":["third-party"])")},
      {"||a.io^$~third-party", blocking(R"(a\\.io)", R"(,"load-type":["first-party"])")},
      {"||a.io^$script,third-party",
       blocking(R"(a\\.io)", R"(,"resource-type":["script"],"load-type":["third-party"])")},
      {"||a.io^$document", blocking(R"(a\\.io)", R"(,"resource-type":[])")},
      {"||a.io^$document,image", blocking(R"(a\\.io)", R"(,"resource-type":["image"])")},
      {"||a.io^$other,image", blocking(R"(a\\.io)", R"(,"resource-type":["image"])")},
      {"||a.io^$stylesheet", blocking(R"(a\\.io)", R"(,"resource-type":["style-sheet"])")},
      {"||a.io^$xmlhttprequest", blocking(R"(a\\.io)", R"(,"resource-type":["raw"])")},
      {"||a.io^$font,media", blocking(R"(a\\.io)", R"(,"resource-type":["font","media"])")},
      {"||a.io^$subdocument", blocking(R"(a\\.io)", R"(,"resource-type":["document"])")},
      {"||a.io^$image,image,third-party",
       blocking(R"(a\\.io)", R"(,"resource-type":["image"],"load-type":["third-party"])")},
      {"||a.io^$subdocument,script,~third-party",
       blocking(R"(a\\.io)",
                R"(,"resource-type":["document","script"],"load-type":["first-party"])")},
      {"||a.io^$subdocument,script",
       blocking(R"(a\\.io)", R"(,"resource-type":["script"])") + "," +
           blocking(R"(a\\.io)", R"(,"resource-type":["document"],"load-type":["third-party"])")},
      {"@@||a.io^$document", ignoring(R"(a\\.io)", R"(,"resource-type":[])")},
      {"||9-x--y.a1^", blocking(R"(9-x--y\\.a1)")},
      {"||localhost^", blocking("localhost")},
  };
  for (const ConversionCase& c : cases) {
    const CompiledFilterList list = compile(c.line);
    EXPECT_EQ(list.rules_json, "[" + c.expected + "," + kFirstParty + "]") << c.line;
    // Source lines are counted, not JSON rules, so the line that splits into two rules still
    // counts as 1.
    EXPECT_EQ(list.converted_rules, 1u) << c.line;
    EXPECT_TRUE(list.rejected_rules.empty()) << c.line;
  }
}

TEST(CompileFilterList, LinesThatGiveNoRuleAreReportedAfterValidationRefusals) {
  // "other" maps to nothing; an xn-- label that is not valid Punycode is
  // refused by IDNA processing.
  const CompiledFilterList list = compile(
      "||a.io^$other\n"
      "||a.io^$other,document\n"
      "#bad\n"
      "||a.io^$other,third-party\n"
      "||xn--zz.com^\n"
      "||a.io^$other\n");
  EXPECT_EQ(list.rules_json, "[]");
  EXPECT_EQ(list.converted_rules, 0u);
  const std::vector<RejectedFilterRule> expected = {
      {"#bad", reason::kPatternShape, 3},
      {"||a.io^$other", reason::kNotConverted, 1},
      {"||a.io^$other,document", reason::kNotConverted, 2},
      {"||a.io^$other,third-party", reason::kNotConverted, 4},
      {"||xn--zz.com^", reason::kNotConverted, 5},
      {"||a.io^$other", reason::kNotConverted, 1},
  };
  EXPECT_EQ(list.rejected_rules, expected);
}

TEST(CompileFilterList, ExceptionRulesFollowAllBlockingRules) {
  // The exception is written first but must come out after the blocks, because it cancels only
  // rules that precede it. The repeated ||a.io^ is kept twice, and the order within the blocking
  // rules is that of the text.
  const CompiledFilterList list = compile("@@||b.io^\n||a.io^\n||a.io^\n||c.io^$subdocument,image");
  EXPECT_EQ(list.rules_json,
            "[" + blocking(R"(a\\.io)") + "," + blocking(R"(a\\.io)") + "," +
                blocking(R"(c\\.io)", R"(,"resource-type":["image"])") + "," +
                blocking(R"(c\\.io)", R"(,"resource-type":["document"],"load-type":["third-party"])") +
                "," + ignoring(R"(b\\.io)") + "," + kFirstParty + "]");
  // Four lines give five rules here, plus the first-party rule.
  EXPECT_EQ(list.converted_rules, 4u);
}

struct RefusalCase {
  std::string_view line;
  std::string_view reason;
};

// Checks run in a fixed order: shape of the line, form of the domain, letter case, then options.
// So ||A.io^$popup is reported for its capital and not for the unknown option. Options are read
// from left to right, and the first fault wins: popup before a repeated third-party gives kOption,
// and after it kSecondParty.
TEST(CompileFilterList, RefusesLinesOutsideTheSubsetWithTheFirstFailingReason) {
  const std::string label63(63, 'a');
  const std::string label64(64, 'a');
  // Held in a named string because the cases store only views; a temporary would be gone before
  // the loop reads it. A label of 64 characters is one over the DNS limit of 63.
  const std::string too_long = "||" + label64 + ".com^";
  const std::vector<RefusalCase> cases = {
      {"||", reason::kPatternShape},
      {"|a.io^", reason::kPatternShape},
      {"||a.io", reason::kPatternShape},
      {"||a.io^x", reason::kPatternShape},
      {"||a.io^ $image", reason::kPatternShape},
      {"#", reason::kPatternShape},
      {"##.ad", reason::kPatternShape},
      {"@@ ||a.io^", reason::kPatternShape},
      {"/banner/*/img^", reason::kPatternShape},
      {"||^", reason::kDomainForm},
      {"||*.a.io^", reason::kDomainForm},
      {"||a.io:8080^", reason::kDomainForm},
      {"||a_b.io^", reason::kDomainForm},
      {"||.a.io^", reason::kDomainForm},
      {"||a.io.^", reason::kDomainForm},
      {"||a..io^", reason::kDomainForm},
      {"||-a.io^", reason::kDomainForm},
      {"||a-.io^", reason::kDomainForm},
      {"||a.io/x^", reason::kDomainForm},
      {"||a^b.io^", reason::kDomainForm},
      {"||a b.io^", reason::kDomainForm},
      {"||b\xC3\xBC.de^", reason::kDomainForm},
      {std::string_view("||a\0b.io^", 9), reason::kDomainForm},
      {"||\xFF\xFE.io^", reason::kDomainForm},
      {too_long, reason::kDomainForm},
      {"||A.io^", reason::kDomainCase},
      {"||A.io^$popup", reason::kDomainCase},
      {"||a.io^$", reason::kOption},
      {"||a.io^$image,", reason::kOption},
      {"||a.io^$IMAGE", reason::kOption},
      {"||a.io^$~image", reason::kOption},
      {"||a.io^$domain=b.io", reason::kOption},
      {"||a.io^$third-party,~third-party", reason::kSecondParty},
      {"||a.io^$third-party,third-party", reason::kSecondParty},
      {"||a.io^$popup,third-party,third-party", reason::kOption},
      {"||a.io^$third-party,third-party,popup", reason::kSecondParty},
      {"@@||a.io^$csp", reason::kOption},
  };
  for (const RefusalCase& c : cases) {
    const CompiledFilterList list = compile(c.line);
    // Stops the test unless there is exactly one rejection, as the next lines index into the list.
    ASSERT_EQ(list.rejected_rules.size(), 1u) << c.line;
    EXPECT_EQ(list.rejected_rules[0].reason, c.reason) << c.line;
    EXPECT_EQ(list.rejected_rules[0].rule, c.line);
    EXPECT_EQ(list.rejected_rules[0].line, 1u);
    EXPECT_EQ(list.rules_json, "[]");
  }
  // The counterpart of too_long: a label of exactly 63 characters is still accepted.
  const CompiledFilterList accepted = compile("||" + label63 + ".com^");
  EXPECT_EQ(accepted.converted_rules, 1u);
}

TEST(CompileFilterList, NumbersPhysicalLinesWhateverTheLineEnds) {
  const std::string_view text =
      "[Adblock Plus 2.0]\r\n"
      "! comment\n"
      "\r\n"
      "   ! indented comment\n"
      "\xE3\x80\x80||a.io$x\xC2\xA0\r\n"        // trimmed by U+3000 and U+00A0
      "||b.io^\r||c.io^\n"                      // a lone CR ends no line
      " \t\n"
      "@@||d.io^$bad\r\n"
      "||e.io^$bad";
  const CompiledFilterList list = compile(text);
  // The reported text is the trimmed line, without the wide spaces around it. The lone CR leaves
  // ||b.io^ and ||c.io^ as one line, which has the right start and end but an impossible domain
  // between them.
  const std::vector<RejectedFilterRule> expected = {
      {"||a.io$x", reason::kPatternShape, 5},
      {"||b.io^\r||c.io^", reason::kDomainForm, 6},
      {"@@||d.io^$bad", reason::kOption, 8},
      {"||e.io^$bad", reason::kOption, 9},
  };
  EXPECT_EQ(list.rejected_rules, expected);
}

TEST(CompileFilterList, RepeatedLinesCountEachTime) {
  const CompiledFilterList list =
      compile("||a.io^\n||xn--zz.com^\n\n||a.io^\n||xn--zz.com^\n");
  EXPECT_EQ(list.converted_rules, 2u);
  const std::vector<RejectedFilterRule> expected = {
      {"||xn--zz.com^", reason::kNotConverted, 2},
      {"||xn--zz.com^", reason::kNotConverted, 2},
  };
  EXPECT_EQ(list.rejected_rules, expected);
}

// Unlike xn--zz.com, this label is valid Punycode, so it passes IDNA processing and is written in
// its ASCII form.
TEST(CompileFilterList, InternationalHostsInTheirAsciiFormConvert) {
  // bücher.de
  const CompiledFilterList list = compile("||xn--bcher-kva.de^");
  EXPECT_EQ(list.converted_rules, 1u);
  EXPECT_EQ(list.rules_json, "[" + blocking(R"(xn--bcher-kva\\.de)") + "," + kFirstParty + "]");
}

TEST(CompileFilterList, EnforcesTheSizeLimit) {
  std::string text(kMaxFilterListBytes, '\n');
  // The rule with its line feed is 8 bytes and overwrites 8 line feeds, so the text stays exactly
  // at the limit, which is still accepted.
  text.replace(0, 8, "||a.io^\n");
  EXPECT_EQ(compile(text).converted_rules, 1u);
  // One byte more fails the whole text; even the good first rule is not returned.
  text += 'x';
  const Result<CompiledFilterList> over = compile_filter_list(text);
  ASSERT_FALSE(over.ok());
  EXPECT_EQ(over.message(), "filter list exceeds 8388608 bytes");
}

TEST(CompileFilterList, EnforcesTheRuleLineLimit) {
  std::string text;
  // Alternates good and bad lines, 40,000 of each, because the limit counts rejected lines as well
  // as converted ones. At 480,000 bytes the text stays far below the size limit, so only the line
  // limit is in play.
  for (int i = 0; i < 80'000; ++i) text += (i % 2 == 0) ? "||a.io^\n" : "bad\n";
  text += "! comments and blanks after the last rule line are free\n\n[x]\n";
  const Result<CompiledFilterList> at_limit = compile_filter_list(text);
  ASSERT_TRUE(at_limit.ok());
  EXPECT_EQ(at_limit->converted_rules, 40'000u);
  EXPECT_EQ(at_limit->rejected_rules.size(), 40'000u);

  for (const std::string_view last : {"||a.io^", "bad"}) {
    const Result<CompiledFilterList> over = compile_filter_list(text + std::string(last));
    ASSERT_FALSE(over.ok());
    EXPECT_EQ(over.message(), "filter list exceeds 80000 rules");
  }
}

TEST(CompileFilterList, SurvivesHostileText) {
  std::string text;
  text += std::string(1'000'000, 'a') + "\n";                       // a 1 MB line
  // Starts with || and ends with ^, so it passes the shape check and is refused only as a domain,
  // unlike the other four lines.
  text += "||" + std::string(1'000'000, 'b') + "^\n";               // a 1 MB "domain"
  // The explicit length of 11 keeps the NUL bytes, which would otherwise end the string at once.
  // NUL is not trimmed as a blank, so the line does not begin with || and fails on its shape.
  text += std::string("\0\0||a.io^\0\n", 11);                       // NUL bytes
  text += "\xC0\xAF||a.io^\xED\xA0\x80\n";                          // invalid UTF-8
  text += "\xE2\x80\n";                                             // truncated sequence
  const CompiledFilterList list = compile(text);
  // Five lines, five rejections: none of the input is lost, merged or split by the broken bytes.
  // It also guards the indexed checks below.
  ASSERT_EQ(list.rejected_rules.size(), 5u);
  EXPECT_EQ(list.rejected_rules[0].reason, reason::kPatternShape);
  EXPECT_EQ(list.rejected_rules[1].reason, reason::kDomainForm);
  EXPECT_EQ(list.rejected_rules[2].reason, reason::kPatternShape);
  EXPECT_EQ(list.rejected_rules[3].reason, reason::kPatternShape);
  EXPECT_EQ(list.rejected_rules[4].reason, reason::kPatternShape);
  EXPECT_EQ(list.rules_json, "[]");
}

}  // namespace
}  // namespace zelo::content_rules

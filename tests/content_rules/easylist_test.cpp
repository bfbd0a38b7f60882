// The filter lists that Debian's uBlock Origin package ships, compiled as a
// real-world input: the counts of accepted and refused lines are pinned.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content_rules/compiler.h"
#include "test_files.h"

namespace zelo::content_rules {
namespace {

using testing_support::find_shipped_list;
using testing_support::read_file;

// The expected outcome for one shipped list. The count of converted rules leaves out the closing
// first-party document rule, which the compiler adds itself. The keys of refused are views, so the
// reason texts they point to must outlive the map.
struct ExpectedCounts {
  std::string name;
  uint64_t converted;
  std::map<std::string_view, size_t> refused;
};

TEST(ShippedFilterLists, CompileWithPinnedCounts) {
  const std::vector<ExpectedCounts> lists = {
      {"easylist.txt",
       44'798,
       {{reason::kPatternShape, 27'452}, {reason::kDomainForm, 19}, {reason::kOption, 3'990}}},
      {"easyprivacy.txt",
       45'956,
       {{reason::kPatternShape, 8'206}, {reason::kDomainForm, 39}, {reason::kOption, 169}}},
  };
  for (const ExpectedCounts& expected : lists) {
    const std::filesystem::path path = find_shipped_list(expected.name);
    // An empty path means the list is not installed. The skip leaves the test body at once, so
    // lists later in the table are not checked either.
    if (path.empty()) {
      GTEST_SKIP() << expected.name << " not found: install webext-ublock-origin-firefox";
    }
    const Result<CompiledFilterList> compiled = compile_filter_list(read_file(path));
    ASSERT_TRUE(compiled.ok()) << compiled.message();
    EXPECT_EQ(compiled->converted_rules, expected.converted) << expected.name;
    std::map<std::string_view, size_t> refused;
    // Tallies by reason text. The maps are then compared whole, so a reason that was never listed
    // fails just as a changed count does.
    for (const RejectedFilterRule& rule : compiled->rejected_rules) ++refused[rule.reason];
    EXPECT_EQ(refused, expected.refused) << expected.name;
    // The order matters in this format: ignore-previous-rules cancels rules that come before it,
    // so the rule for first-party documents has to close the array.
    EXPECT_TRUE(compiled->rules_json.starts_with("[{\"action\":{\"type\":\"block\"}"));
    EXPECT_TRUE(compiled->rules_json.ends_with(
        R"({"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":".*","resource-type":["document"],"load-type":["first-party"]}}])"));
  }
}

}  // namespace
}  // namespace zelo::content_rules

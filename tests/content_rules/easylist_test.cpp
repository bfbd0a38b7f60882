// The filter lists that Debian's uBlock Origin package ships, compiled as a
// real-world input: the counts of accepted and refused lines are pinned.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "content_rules/compiler.h"

namespace zelo::content_rules {
namespace {

// The list's path inside webext-ublock-origin-firefox, or empty.
std::filesystem::path find_shipped_list(const std::string& name) {
  const std::string suffix = "thirdparties/easylist/" + name;
  for (const char* root : {"/usr/share/webext", "/usr/share/mozilla/extensions"}) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->path().generic_string().ends_with(suffix)) return it->path();
    }
  }
  return {};
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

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
    if (path.empty()) {
      GTEST_SKIP() << expected.name << " not found: install webext-ublock-origin-firefox";
    }
    const Result<CompiledFilterList> compiled = compile_filter_list(read_file(path));
    ASSERT_TRUE(compiled.ok()) << compiled.message();
    EXPECT_EQ(compiled->converted_rules, expected.converted) << expected.name;
    std::map<std::string_view, size_t> refused;
    for (const RejectedFilterRule& rule : compiled->rejected_rules) ++refused[rule.reason];
    EXPECT_EQ(refused, expected.refused) << expected.name;
    EXPECT_TRUE(compiled->rules_json.starts_with("[{\"action\":{\"type\":\"block\"}"));
    EXPECT_TRUE(compiled->rules_json.ends_with(
        R"({"action":{"type":"ignore-previous-rules"},"trigger":{"url-filter":".*","resource-type":["document"],"load-type":["first-party"]}}])"));
  }
}

}  // namespace
}  // namespace zelo::content_rules

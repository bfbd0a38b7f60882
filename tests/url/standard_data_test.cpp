// The parser against the web-platform-tests URL data (urltestdata.json and
// toascii.json): every case's failure or every part it expects.

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "json/value.h"
#include "url/url.h"
#include "url_test_data.h"

namespace zelo::url {
namespace {

// The file is read in binary so the parser sees its bytes unchanged. A failed read or parse is
// recorded with ADD_FAILURE, which does not end the test, and a default Value goes back; the
// callers then leave at their is_array() check with the failure already on record.
json::Value read_data(const std::string& name) {
  const std::filesystem::path path = url_test_data_directory() / name;
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  if (!in) {
    ADD_FAILURE() << "cannot read " << path
                  << " (the URL tests read the web-platform-tests data from the shared folder "
                     "beside the repository)";
    return json::Value();
  }
  Result<json::Value> value = json::parse_value(text.str());
  if (!value.ok()) {
    ADD_FAILURE() << path << ": " << value.message();
    return json::Value();
  }
  return std::move(value).value();
}

// An absent member and one that is not a string both come back as "", so a caller that must tell
// absent from empty has to call find() first, as the loop over the parts does.
std::string string_member(const json::Value& entry, std::string_view key) {
  const json::Value* member = entry.find(key);
  return member != nullptr && member->is_string() ? member->as_string() : std::string();
}

std::string describe(const json::Value& entry) {
  std::string out = "\"" + string_member(entry, "input") + "\"";
  if (const json::Value* base = entry.find("base"); base != nullptr && base->is_string()) {
    out += " against \"" + base->as_string() + "\"";
  }
  return out;
}

TEST(UrlStandardData, EveryCaseOfUrlTestData) {
  const json::Value data = read_data("urltestdata.json");
  if (!data.is_array()) return;
  int cases = 0;
  for (const json::Value& entry : data.as_array()) {
    if (!entry.is_object()) continue;  // the strings are comments
    ++cases;
    SCOPED_TRACE(describe(entry));
    const std::string input = string_member(entry, "input");
    const json::Value* base = entry.find("base");
    // A null or missing base selects the one-argument parse, so the input has to stand on its own.
    const Result<Url> url = base != nullptr && base->is_string() ? parse(input, base->as_string())
                                                                 : parse(input);
    // Only a literal true counts as an expected failure; with any other value the case goes on to
    // the comparison of parts.
    if (const json::Value* failure = entry.find("failure"); failure != nullptr && failure->is_bool() &&
                                                            failure->as_bool()) {
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
      continue;
    }
    // Everything below dereferences url, so a failed parse has to stop here. ADD_FAILURE with
    // continue drops this case alone, where an ASSERT would end the test and skip all later cases.
    if (!url.ok()) {
      ADD_FAILURE() << "fails, expected \"" << string_member(entry, "href") << "\"";
      continue;
    }
    const std::array<std::pair<const char*, std::string>, 11> parts{{
        {"href", url->href()},
        {"origin", url->origin().serialize()},
        {"protocol", url->protocol()},
        {"username", url->username()},
        {"password", url->password()},
        {"host", url->host()},
        {"hostname", url->hostname()},
        {"port", url->port()},
        {"pathname", url->pathname()},
        {"search", url->search()},
        {"hash", url->hash()},
    }};
    for (const auto& [key, ours] : parts) {
      // Cases leave out the origin where it adds nothing.
      if (entry.find(key) == nullptr) continue;
      EXPECT_EQ(ours, string_member(entry, key)) << key;
    }
  }
  // Without a floor, an empty or cut-down array would pass with nothing compared. Only objects are
  // counted, so comment strings cannot help reach it.
  EXPECT_GT(cases, 800);
}

// Domain to ASCII as a URL's host shows it: output null means the URL fails.
TEST(UrlStandardData, EveryCaseOfToAscii) {
  const json::Value data = read_data("toascii.json");
  if (!data.is_array()) return;
  int cases = 0;
  for (const json::Value& entry : data.as_array()) {
    if (!entry.is_object()) continue;
    ++cases;
    const std::string input = string_member(entry, "input");
    SCOPED_TRACE("\"" + input + "\"");
    const Result<Url> url = parse("https://" + input + "/x");
    const json::Value* output = entry.find("output");
    if (output == nullptr || output->is_null()) {
      EXPECT_FALSE(url.ok()) << "parsed as " << url->href();
      continue;
    }
    if (!url.ok()) {
      ADD_FAILURE() << "fails, expected host \"" << output->as_string() << "\"";
      continue;
    }
    EXPECT_EQ(url->host(), output->as_string());
    // The path shows that the input stayed inside the host. An input of "a/b" would give "/b/x"
    // here.
    EXPECT_EQ(url->pathname(), "/x");
  }
  EXPECT_GT(cases, 50);
}

}  // namespace
}  // namespace zelo::url

#include "text/white_space.h"

#include <gtest/gtest.h>

#include <string_view>

namespace zelo::text {
namespace {

struct TrimCase {
  std::string_view text;
  std::string_view trimmed;
};

TEST(TrimWhiteSpace, RemovesUnicodeWhiteSpaceAtBothEndsAndKeepsEverythingElse) {
  const TrimCase cases[] = {
      {"", ""},
      {" \t\n", ""},
      {"  a b  ", "a b"},
      {"\t\n\v\f\r a \xC2\x85", "a"},                                // C0 controls, NEL
      {"\xC2\xA0x\xC2\xA0", "x"},                                     // no-break space
      {"\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x8A x \xE2\x80\xA8\xE2\x80\xA9", "x"},
      {"\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80x\xE3\x80\x80", "x"},  // narrow, math, ideographic
      {"\xE2\x80\x8Bx\xE2\x80\x8B", "\xE2\x80\x8Bx\xE2\x80\x8B"},  // zero-width space is not white space
      // Bytes that are not well-formed UTF-8 are ordinary characters.
      {"\xFF  ", "\xFF"},
      {"  \x80", "\x80"},
      {"\xE2\x80 ", "\xE2\x80"},          // a cut-off sequence before a space
      {"a\x80\xE3\x80\x80", "a\x80"},     // a stray continuation byte before white space
      {"\xE3\x80\x80\xE3\x80", "\xE3\x80"},
  };
  for (const TrimCase& c : cases) EXPECT_EQ(trim_white_space(c.text), c.trimmed) << c.text;
}

TEST(ContainsWhiteSpace, FindsWhiteSpaceAnywhereButNotInsideBrokenSequences) {
  EXPECT_TRUE(contains_white_space("a b"));
  EXPECT_TRUE(contains_white_space("a\xE3\x80\x80" "b"));
  EXPECT_FALSE(contains_white_space("ab"));
  EXPECT_FALSE(contains_white_space("a\xE3\x80" "b"));
  EXPECT_FALSE(contains_white_space("\xFF\x80"));
}

}  // namespace
}  // namespace zelo::text

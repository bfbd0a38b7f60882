#include <gtest/gtest.h>

#include <string>

#include "text/utf8.h"

namespace zelo::text {
namespace {

// Well-formed and ill-formed sequences placed before, across and after an
// eight-byte boundary, since ASCII is checked eight bytes at a time.
TEST(Utf8, ValidityWhereverTheSequenceSits) {
  struct Case {
    std::string text;
    bool valid;
  } sequences[] = {
      {"", true},
      {"\xC3\xA9", true},              // é
      {"\xE2\x82\xAC", true},          // €
      {"\xF0\x9F\x98\x80", true},      // U+1F600
      {"\xF4\x8F\xBF\xBF", true},      // U+10FFFF
      {"\x7F", true},
      {"\x80", false},                 // a lone continuation byte
      {"\xC0\xAF", false},             // overlong "/"
      {"\xC3", false},                 // cut short
      {"\xE2\x82", false},
      {"\xED\xA0\x80", false},         // a surrogate
      {"\xF4\x90\x80\x80", false},     // past U+10FFFF
      {"\xFF", false},
  };
  for (const Case& c : sequences) {
    for (std::size_t before : {0u, 1u, 6u, 7u, 8u, 9u, 15u, 16u}) {
      for (std::size_t after : {0u, 1u, 7u, 8u, 9u}) {
        const std::string text = std::string(before, 'a') + c.text + std::string(after, 'z');
        EXPECT_EQ(is_valid_utf8(text), c.valid) << before << " + " << testing::PrintToString(c.text) << " + " << after;
      }
    }
  }
}

}  // namespace
}  // namespace zelo::text

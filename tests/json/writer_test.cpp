// The writer: string escaping, number layout, the two layouts.

#include "json/writer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "json/numbers.h"

namespace zelo::json {
namespace {

TEST(WriterTest, DoublesUseTheShortestRoundTripLayout) {
  struct Case {
    double value;
    std::string_view text;
  };
  // Digits are the fewest that read back as the same double, which is why 2^64 prints as
  // 1.8446744073709552e19. Plain notation with at least one decimal reaches down to 0.00001 and up
  // to 1e15; 1e-6 and 1e16 switch to an exponent. Infinities and NaN have no JSON number form and
  // become null.
  const Case cases[] = {
      {1.0, "1.0"},
      {1.0 + 0.1 + 0.1, "1.2000000000000002"},
      {0.5, "0.5"},
      {3.0, "3.0"},
      {1.1 * 1.1, "1.2100000000000002"},
      {100.0, "100.0"},
      {1500000000.0, "1500000000.0"},
      {1e15, "1000000000000000.0"},
      {1e16, "1e16"},
      {1e20, "1e20"},
      {1.5e-7, "1.5e-7"},
      {1e-6, "1e-6"},
      {0.0001, "0.0001"},
      {0.00001, "0.00001"},
      {1.5e300, "1.5e300"},
      {5e-324, "5e-324"},
      {18446744073709551616.0, "1.8446744073709552e19"},
      {-9223372036854775809.0, "-9.223372036854776e18"},
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {-2.5, "-2.5"},
      {std::numeric_limits<double>::infinity(), "null"},
      {-std::numeric_limits<double>::infinity(), "null"},
      {std::nan(""), "null"},
  };
  for (const Case& c : cases) EXPECT_EQ(format_double(c.value), c.text) << c.text;
}

TEST(WriterTest, StringsEscapeQuotesBackslashesAndControlsOnly) {
  std::string text;
  // The length is passed explicitly because the text begins with a NUL, at which a plain C string
  // would end. Slash, 0x7f and the two-byte U+0080 pass through unescaped.
  append_string(text, std::string_view("\0\b\t\n\v\f\r\x1b\"\\/\x7f\xC2\x80\xF0\x9F\x98\x80", 18));
  EXPECT_EQ(text, "\"\\u0000\\b\\t\\n\\u000b\\f\\r\\u001b\\\"\\\\/\x7f\xC2\x80\xF0\x9F\x98\x80\"");
  text.clear();
  append_string(text, "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xE2\x80\xA8");
  EXPECT_EQ(text, "\"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1 \xE2\x80\xA8\"");
}

TEST(WriterTest, MalformedUtf8IsWrittenAsReplacementCharacters) {
  std::string text;
  // The literal is split after \xFF because the following b would be read as another hex digit.
  // Replacement goes by byte here: one for 0xFF, one for the cut-off 0xC3, and three for the
  // encoded surrogate ED A0 80.
  append_string(text, "a\xFF" "b\xC3" "\xED\xA0\x80");
  EXPECT_EQ(text, "\"a\xEF\xBF\xBD" "b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\"");
}

// The sample puts empty containers between other values and a key after a closed container, the
// places where commas and line breaks are easiest to get wrong.
void write_sample(Writer& out) {
  out.begin_object();
  out.key("a");
  out.begin_array();
  out.unsigned_integer(1);
  out.begin_object();
  out.end_object();
  out.begin_array();
  out.end_array();
  out.boolean(false);
  out.end_array();
  out.key("b");
  out.begin_object();
  out.key("c");
  out.null();
  out.key("d");
  out.f64(2.0);
  out.end_object();
  out.key("e");
  out.string("x");
  out.end_object();
}

TEST(WriterTest, CompactAndPrettyLayouts) {
  std::string compact;
  Writer compact_writer(compact);
  write_sample(compact_writer);
  EXPECT_EQ(compact, R"({"a":[1,{},[],false],"b":{"c":null,"d":2.0},"e":"x"})");

  // Pretty layout indents by two spaces per level, but empty containers stay on one line as {} and
  // [].
  std::string pretty;
  Writer pretty_writer(pretty, Writer::Layout::pretty);
  write_sample(pretty_writer);
  EXPECT_EQ(pretty,
            "{\n"
            "  \"a\": [\n"
            "    1,\n"
            "    {},\n"
            "    [],\n"
            "    false\n"
            "  ],\n"
            "  \"b\": {\n"
            "    \"c\": null,\n"
            "    \"d\": 2.0\n"
            "  },\n"
            "  \"e\": \"x\"\n"
            "}");
}

}  // namespace
}  // namespace zelo::json

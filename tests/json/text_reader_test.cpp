// The text reader: typed scalars, strings, numbers, positions, skipped values.

#include "json/text_reader.h"

#include <gtest/gtest.h>

#include <string>

#include "json/record_reader.h"

namespace zelo::json {
namespace {

// Reads the whole text as one value of a type and answers either the value
// as text or the error message with its position.
template <class Read>
std::string whole(std::string_view text, Read read, Utf8Check utf8 = Utf8Check::check) {
  TextReader in(text, utf8);
  std::string shown;
  // The && order hidden in this test matters: finish() runs after a successful read and refuses
  // text left behind the value, so "7 \n" passes while "1 2" ends in "trailing characters". Either
  // failure is fetched from the same reader, and whatever the callback had already put in shown is
  // dropped.
  if (!read(in, shown) || !in.finish()) return in.error().message;
  return shown;
}

// Shows the value through std::to_string, so a row's expected column holds plain digits for
// success and a full message for refusal. Returning false from the lambda is what makes whole()
// ask the reader for its error.
std::string as_u32(std::string_view text) {
  return whole(text, [](TextReader& in, std::string& shown) {
    std::uint32_t value = 0;
    if (!in.read_u32(value)) return false;
    shown = std::to_string(value);
    return true;
  });
}

std::string as_u64(std::string_view text) {
  return whole(text, [](TextReader& in, std::string& shown) {
    std::uint64_t value = 0;
    if (!in.read_u64(value)) return false;
    shown = std::to_string(value);
    return true;
  });
}

// format_double keeps a fraction on whole numbers and the sign of zero, so "2" shows as 2.0 and
// "-1e-400" as -0.0; std::to_string would hide such differences.
std::string as_f64(std::string_view text) {
  return whole(text, [](TextReader& in, std::string& shown) {
    double value = 0;
    if (!in.read_f64(value)) return false;
    shown = format_double(value);
    return true;
  });
}

// The reader decodes straight into shown. A string refused halfway may leave decoded text there,
// which whole() discards in favour of the message.
std::string as_string(std::string_view text, Utf8Check utf8 = Utf8Check::check) {
  return whole(
      text, [](TextReader& in, std::string& shown) { return in.read_string(shown); }, utf8);
}

// Both views are built from C string literals and end at the first NUL byte, so a row cannot hold
// a raw NUL; write it as a JSON escape instead.
struct Case {
  std::string_view input;
  std::string_view expected;
};

// Columns count bytes from 1 on each line. A scalar of the wrong type is reported after its whole
// token, so "null" gives column 4, but a bracket is not consumed: "  [1]" gives column 2 for the
// two spaces, and "{}" gives 0. An unexpected byte is itself counted, so "+1" gives column 1.
TEST(TextReaderTest, U32ReadsAndRefusesWithFoundPartAndPosition) {
  // An integer that does not fit the target is an "invalid value", while anything read as floating
  // point is an "invalid type", even 1.0. "-0" counts as floating point because an integer cannot
  // keep the sign, and so does 18446744073709551616, one past the largest 64-bit unsigned integer.
  const Case cases[] = {
      {"1", "1"},
      {" \t\r\n7 \n", "7"},
      {"4294967295", "4294967295"},
      {"4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
      {"-1", "invalid value: integer `-1`, expected u32 at line 1 column 2"},
      {"1.5", "invalid type: floating point `1.5`, expected u32 at line 1 column 3"},
      {"1.0", "invalid type: floating point `1.0`, expected u32 at line 1 column 3"},
      {"50.0", "invalid type: floating point `50.0`, expected u32 at line 1 column 4"},
      {"1e2", "invalid type: floating point `100.0`, expected u32 at line 1 column 3"},
      {"-0", "invalid type: floating point `-0.0`, expected u32 at line 1 column 2"},
      {"1.5e9", "invalid type: floating point `1500000000.0`, expected u32 at line 1 column 5"},
      {"18446744073709551616",
       "invalid type: floating point `1.8446744073709552e19`, expected u32 at line 1 column 20"},
      {"\"1\"", "invalid type: string \"1\", expected u32 at line 1 column 3"},
      {"null", "invalid type: null, expected u32 at line 1 column 4"},
      {"true", "invalid type: boolean `true`, expected u32 at line 1 column 4"},
      {"false", "invalid type: boolean `false`, expected u32 at line 1 column 5"},
      {"  [1]", "invalid type: sequence, expected u32 at line 1 column 2"},
      {"{}", "invalid type: map, expected u32 at line 1 column 0"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"  \n ", "EOF while parsing a value at line 2 column 1"},
      {"+1", "expected value at line 1 column 1"},
      {".5", "expected value at line 1 column 1"},
      {"\xEF\xBB\xBF" "1", "expected value at line 1 column 1"},
      {"True", "expected value at line 1 column 1"},
      {"nul", "EOF while parsing a value at line 1 column 3"},
      {"nux", "expected ident at line 1 column 3"},
      {"01", "invalid number at line 1 column 2"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-x", "invalid number at line 1 column 2"},
      {"1.", "EOF while parsing a value at line 1 column 2"},
      {"1.x", "invalid number at line 1 column 3"},
      {"1e", "EOF while parsing a value at line 1 column 2"},
      {"1e+", "EOF while parsing a value at line 1 column 3"},
      {"1ex", "invalid number at line 1 column 3"},
      {"1e400", "number out of range at line 1 column 5"},
      {"1e9999999999", "number out of range at line 1 column 12"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"1\n\n x", "trailing characters at line 3 column 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(as_u32(c.input), c.expected) << c.input;
}

// Negative integers stay integers down to -9223372036854775808, the smallest signed 64-bit value.
// One lower is read as floating point, which changes the refusal from "invalid value" to "invalid
// type" although the target type is the same.
TEST(TextReaderTest, U64AndNegativeIntegerLimits) {
  const Case cases[] = {
      {"18446744073709551615", "18446744073709551615"},
      {"-9223372036854775808", "invalid value: integer `-9223372036854775808`, expected u64 at line 1 column 20"},
      {"-9223372036854775809",
       "invalid type: floating point `-9.223372036854776e18`, expected u64 at line 1 column 20"},
      {"-3", "invalid value: integer `-3`, expected u64 at line 1 column 2"},
  };
  for (const Case& c : cases) EXPECT_EQ(as_u64(c.input), c.expected) << c.input;
}

// Too small and too large are treated differently: 1e-400 becomes zero with its sign kept, while
// -1e400 is an error. A zero mantissa wins over a huge exponent, so 0e9999999999 is 0.0 and not
// out of range. The row for 123456789.125e-20 expects a final digit that the input does not have,
// so a different decimal conversion can break it.
TEST(TextReaderTest, F64ConvertsIntegersAndKeepsTheSharedConversion) {
  const Case cases[] = {
      {"2", "2.0"},
      {"-2", "-2.0"},
      {"0.5", "0.5"},
      {"1.25e2", "125.0"},
      {"123456789.125e-20", "1.2345678912500001e-12"},
      {"1e-400", "0.0"},
      {"-1e-400", "-0.0"},
      {"0e9999999999", "0.0"},
      {"1e-9999999999", "0.0"},
      {"-1e400", "number out of range at line 1 column 6"},
      {"184467440737095516150.5", "1.844674407370955e20"},
      {"\"x\"", "invalid type: string \"x\", expected f64 at line 1 column 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(as_f64(c.input), c.expected) << c.input;
}

TEST(TextReaderTest, StringsDecodeEscapesAndRefuseBadOnes) {
  const Case cases[] = {
      {R"("plain")", "plain"},
      {R"("\u0076ersion")", "version"},
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},
      {R"("\u00e9\u00E9")", "\xC3\xA9\xC3\xA9"},
      {"\"caf\xC3\xA9\"", "caf\xC3\xA9"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {R"("\uD800x")", "unexpected end of hex escape at line 1 column 8"},
      {R"("\uD800\x")", "unexpected end of hex escape at line 1 column 9"},
      {R"("\uD800\u0041")", "lone leading surrogate in hex escape at line 1 column 13"},
      {R"("\uD800)", "EOF while parsing a string at line 1 column 7"},
      {R"("\uD800\)", "EOF while parsing a string at line 1 column 8"},
      {R"("\u12)", "EOF while parsing a string at line 1 column 5"},
      {R"("\u12zz")", "invalid escape at line 1 column 7"},
      {R"("\q")", "invalid escape at line 1 column 3"},
      {R"("\)", "EOF while parsing a string at line 1 column 2"},
      {R"("a)", "EOF while parsing a string at line 1 column 2"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 3"},
      {"\"a\nb\"", "control character (\\u0000-\\u001F) found while parsing a string at line 2 column 0"},
      {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xC3\"", "invalid unicode code point at line 1 column 3"},
      {"\"\xED\xA0\x80\"", "invalid unicode code point at line 1 column 5"},
      {"5", "invalid type: integer `5`, expected a string at line 1 column 1"},
  };
  for (const Case& c : cases) EXPECT_EQ(as_string(c.input), c.expected) << c.input;
}

// The byte FF, refused at column 3 under the default check, comes through unchanged here.
TEST(TextReaderTest, TrustedTextSkipsTheUtf8Check) {
  EXPECT_EQ(as_string("\"\xFF\"", Utf8Check::trusted), "\xFF");
}

TEST(TextReaderTest, StringFoundPartEscapesWhatDoesNotDisplay) {
  EXPECT_EQ(as_u32(R"("a\"b\\c\td\u0001e'f\u007f\u00e9\u200b\u0301")"),
            "invalid type: string \"a\\\"b\\\\c\\td\\u{1}e'f\\u{7f}\xC3\xA9\\u{200b}\\u{301}\", expected u32 "
            "at line 1 column 45");
  // NUL has the short form \0, but backspace and form feed are given by number. The no-break space
  // is escaped and the ordinary space is kept.
  EXPECT_EQ(as_u32(R"("\u0000\b\f\u001b\u00a0 \r\n")"),
            "invalid type: string \"\\0\\u{8}\\u{c}\\u{1b}\\u{a0} \\r\\n\", expected u32 at line 1 column 29");
}

// A record with one text field, to drive the object form and the skipper.
struct One {
  std::string a;
};
// The two texts end up in messages: the first when the value is neither object nor array, the
// second when an array is too short. The unary plus turns the captureless lambda into a plain
// function pointer.
constexpr RecordSchema<One, 1> kOne{
    "struct One",
    "struct One with 1 elements",
    {{{"a", Presence::required, +[](TextReader& in, One& r) { return in.read_string(r.a); }, nullptr}}}};

// The "a=" prefix keeps a read record apart from an error message, even when the field is empty.
std::string read_one(std::string_view text) {
  Result<One> one = read_record_from_text(text, kOne);
  return one ? "a=" + one->a : one.message();
}

// The key x is not in kOne, so its value goes to the skipper. The five bytes before it shift every
// column: the fault at byte 4 of "[1,]" is reported at column 9. Reading a afterwards shows that
// the skipper stopped exactly at the value's end.
std::string with_skipped(std::string_view skipped) {
  return read_one(std::string(R"({"x":)") + std::string(skipped) + R"(,"a":"v"})");
}

// Skipping checks grammar, not meaning: 1e400 and lone surrogates pass here though the typed
// readers refuse them. Positions can differ too. For a control character the skipper does not
// count the byte itself, so after the five-byte prefix it gives column 7, where read_string counts
// it.
TEST(TextReaderTest, SkippedValuesNeedOnlyBeWellFormed) {
  const Case cases[] = {
      {"1e400", "a=v"},
      {"-0.5e-3", "a=v"},
      {R"("\uDC00")", "a=v"},
      {R"("\ud800")", "a=v"},
      {"[1, {\"k\": [true, false, null]}, \"s\", []]", "a=v"},
      {"{}", "a=v"},
      {"[1,]", "expected value at line 1 column 9"},
      {R"({"a":1,})", "key must be a string at line 1 column 13"},
      {"[1 2]", "expected `,` or `]` at line 1 column 9"},
      {"[1}", "expected `,` or `]` at line 1 column 8"},
      {R"({"a" 1})", "expected `:` at line 1 column 11"},
      {"[}", "expected value at line 1 column 7"},
      {"{]", "key must be a string at line 1 column 7"},
      {"-", "invalid number at line 1 column 7"},
      {"1.", "invalid number at line 1 column 8"},
      {"1e", "invalid number at line 1 column 8"},
      {"01", "invalid number at line 1 column 7"},
      {R"("\q")", "invalid escape at line 1 column 8"},
      {"\"a\x01\"", "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 7"},
      {"tru", "expected ident at line 1 column 9"},
  };
  for (const Case& c : cases) EXPECT_EQ(with_skipped(c.input), c.expected) << c.input;
}

// The message depends on what was due next. After an opening bracket or a finished member the
// container is named; after a colon, or a comma in a list, a value is. A lone minus at the end is
// an "invalid number" here, while read_u32 calls it an EOF.
TEST(TextReaderTest, SkippedValuesCutShortReportTheirContainer) {
  const Case cases[] = {
      {R"({"x":[)", "EOF while parsing a list at line 1 column 6"},
      {R"({"x":{)", "EOF while parsing an object at line 1 column 6"},
      {R"({"x":{"a")", "EOF while parsing an object at line 1 column 9"},
      {R"({"x":{"a":1)", "EOF while parsing an object at line 1 column 11"},
      {R"({"x":{"a":)", "EOF while parsing a value at line 1 column 10"},
      {R"({"x":[1,)", "EOF while parsing a value at line 1 column 8"},
      {R"({"x":-)", "invalid number at line 1 column 6"},
      {R"({"x":"\u12)", "EOF while parsing a string at line 1 column 10"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_one(c.input), c.expected) << c.input;
}

// Nesting depth comes from the input, so a skipper that called itself per level could exhaust the
// stack. Lists and objects are both tried. In the unclosed text the column is the five-byte prefix
// plus one byte per bracket.
TEST(TextReaderTest, SkipsAMillionNestedBracketsWithoutRecursion) {
  constexpr std::size_t depth = 1'000'000;
  std::string deep = std::string(depth, '[') + std::string(depth, ']');
  EXPECT_EQ(with_skipped(deep), "a=v");
  std::string objects;
  for (std::size_t i = 0; i < depth; ++i) objects += "{\"k\":";
  objects += "0";
  objects.append(depth, '}');
  EXPECT_EQ(with_skipped(objects), "a=v");
  std::string unclosed = R"({"x":)" + std::string(depth, '[');
  EXPECT_EQ(read_one(unclosed), "EOF while parsing a list at line 1 column " + std::to_string(depth + 5));
}

// Keys match exactly, so "A" and "a " are skipped as unknown. A repeated key is refused before its
// colon is required, which is why the text cut off after the second "a" still reports a duplicate.
// The array form fills fields by position and must have exactly the schema's length. A trailing
// comma has its own message here, unlike inside a skipped value.
TEST(TextReaderTest, ObjectFormMessages) {
  const Case cases[] = {
      {R"({"a":"v"})", "a=v"},
      {R"({"A":"w","a":"v","a ":1})", "a=v"},
      {R"({"a":"v","a":"v"})", "duplicate field `a` at line 1 column 12"},
      {R"({"a":"v" , "a" : "w"})", "duplicate field `a` at line 1 column 15"},
      {R"({"a":"v","a")", "duplicate field `a` at line 1 column 12"},
      {R"({})", "missing field `a` at line 1 column 2"},
      {R"({"a":"v",})", "trailing comma at line 1 column 10"},
      {R"({a:1})", "key must be a string at line 1 column 2"},
      {R"({"a":"v",1})", "key must be a string at line 1 column 10"},
      {R"({"a" "v"})", "expected `:` at line 1 column 6"},
      {R"({"a":"v" "b":1})", "expected `,` or `}` at line 1 column 10"},
      {R"({"a")", "EOF while parsing an object at line 1 column 4"},
      {R"({"a":"v",)", "EOF while parsing a value at line 1 column 9"},
      {R"({)", "EOF while parsing an object at line 1 column 1"},
      {R"(["v"])", "a=v"},
      {R"([])", "invalid length 0, expected struct One with 1 elements at line 1 column 2"},
      {R"(["v",])", "trailing comma at line 1 column 6"},
      {R"(["v","w"])", "trailing characters at line 1 column 6"},
      {R"(["v",)", "trailing characters at line 1 column 5"},
      {R"(["v")", "EOF while parsing a list at line 1 column 4"},
      {R"(["v" 1])", "trailing characters at line 1 column 6"},
      {R"("v")", "invalid type: string \"v\", expected struct One at line 1 column 3"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_one(c.input), c.expected) << c.input;
}

}  // namespace
}  // namespace zelo::json

// The payload parser and the readers over parsed values.

#include "json/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "json/arguments.h"
#include "json/value_reader.h"

namespace zelo::json {
namespace {

// Parses text that a test expects to be valid. A parse error is recorded as a nonfatal failure
// showing the text and the message, and a default Value is returned, so the test carries on
// instead of moving out of a failed result.
Value parsed(std::string_view text) {
  Result<Value> value = parse_value(text);
  EXPECT_TRUE(value.ok()) << text << ": " << (value ? "" : value.message());
  return value ? std::move(value).value() : Value();
}

// Folds success and failure into one string so that a table can compare both. Success gives the
// word "parsed", which none of the expected error messages equals.
std::string parse_error(std::string_view text) {
  Result<Value> value = parse_value(text);
  return value ? "parsed" : value.message();
}

TEST(ValueTest, NumbersKeepTheirClass) {
  struct Case {
    std::string_view text;
    Value::Kind kind;
  };
  // The kind follows from spelling and range together. 18446744073709551615 is 2^64 - 1, the
  // largest unsigned 64-bit integer, and one more turns floating; the same happens one below
  // -2^63. A fraction or an exponent makes a number floating even when its value is whole, as with
  // 50.0 and 1e2.
  const Case cases[] = {
      {"1", Value::Kind::unsigned_integer},
      {"18446744073709551615", Value::Kind::unsigned_integer},
      {"-1", Value::Kind::negative_integer},
      {"-9223372036854775808", Value::Kind::negative_integer},
      {"-9223372036854775809", Value::Kind::floating},
      {"18446744073709551616", Value::Kind::floating},
      {"50.0", Value::Kind::floating},
      {"1e2", Value::Kind::floating},
      {"-0", Value::Kind::floating},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text).kind(), c.kind) << c.text;
  // -0.0 compares equal to 0.0, so the sign bit is tested directly. An integer kind could not hold
  // that sign, which is why "-0" has to be floating.
  EXPECT_TRUE(std::signbit(parsed("-0").as_double()));
  EXPECT_EQ(parsed("-9223372036854775808").as_negative(), INT64_MIN);
}

TEST(ValueTest, BuiltValuesKeepTheNumberClass) {
  // The sign of the value picks the kind, not the signedness of the C++ type: the int 5 becomes an
  // unsigned integer and the int -5 a negative one.
  EXPECT_EQ(Value(5).kind(), Value::Kind::unsigned_integer);
  EXPECT_EQ(Value(-5).as_negative(), -5);
  EXPECT_EQ(Value(2.0).kind(), Value::Kind::floating);
  EXPECT_EQ(Value(true).kind(), Value::Kind::boolean);
  EXPECT_EQ(Value("x").as_string(), "x");
  // An object built in code is normalised like a parsed one: the entries b=1, a=2, b=3 come out as
  // a=2, b=3, sorted and with the last b kept.
  EXPECT_EQ(Value(Object{{"b", 1}, {"a", 2}, {"b", 3}}), parsed(R"({"a":2,"b":3})"));
}

TEST(ValueTest, ObjectsHoldEachKeyOnceInByteOrderAndTheLastWins) {
  Value value = parsed(R"({"b":1,"a":2,"B":0,"b":3})");
  ASSERT_TRUE(value.is_object());
  const Object& members = value.as_object();
  // Four members in the text leave three, because the second "b" replaces the first. Order is by
  // byte value, so "B" (0x42) comes before "a" (0x61).
  ASSERT_EQ(members.size(), 3u);
  EXPECT_EQ(members[0].first, "B");
  EXPECT_EQ(members[1].first, "a");
  EXPECT_EQ(members[2].first, "b");
  EXPECT_EQ(members[2].second.as_unsigned(), 3u);
  EXPECT_EQ(value.find("a")->as_unsigned(), 2u);
  EXPECT_EQ(value.find("c"), nullptr);
}

TEST(ValueTest, ParserMessages) {
  struct Case {
    std::string_view text;
    std::string_view message;
  };
  // Columns count bytes from 1, and column 0 means that nothing was read. In "[1,]" column 4 is
  // the bracket after the comma. For the bad byte 0xFF in column 2 the error names column 3, the
  // closing quote, and for the lone surrogate column 7 is the last hex digit.
  const Case cases[] = {
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {"1 2", "trailing characters at line 1 column 3"},
      {R"("\uDC00")", "lone leading surrogate in hex escape at line 1 column 7"},
      {"\"\xFF\"", "invalid unicode code point at line 1 column 3"},
      {"{\"a\"}", "expected `:` at line 1 column 5"},
      {"[", "EOF while parsing a list at line 1 column 1"},
      {"{", "EOF while parsing an object at line 1 column 1"},
      {"1e400", "number out of range at line 1 column 5"},
  };
  for (const Case& c : cases) EXPECT_EQ(parse_error(c.text), c.message) << c.text;
}

TEST(ValueTest, NestingStopsAt128) {
  // 127 open arrays are still accepted. The 128th opening bracket is refused at its own column,
  // before its content is looked at.
  EXPECT_EQ(parse_error(std::string(127, '[') + std::string(127, ']')), "parsed");
  EXPECT_EQ(parse_error(std::string(128, '[') + std::string(128, ']')),
            "recursion limit exceeded at line 1 column 128");
  std::string objects;
  for (int i = 0; i < 128; ++i) objects += "{\"a\":";
  // Each opening piece is five bytes long, so 127 of them fill columns 1 to 635 and the 128th
  // brace stands in column 636. The objects are left unclosed, which shows that the depth error
  // comes before any end-of-input error.
  EXPECT_EQ(parse_error(objects), "recursion limit exceeded at line 1 column 636");
}

TEST(ValueTest, ScalarReadersGiveMessagesWithoutPosition) {
  std::uint8_t byte = 0;
  // There are two families of message: an integer outside the target range is an "invalid value",
  // while a value of another kind is an "invalid type".
  EXPECT_EQ(read_u8(parsed("300"), byte).message(), "invalid value: integer `300`, expected u8");
  EXPECT_EQ(read_u8(parsed("50.5"), byte).message(), "invalid type: floating point `50.5`, expected u8");
  // 255 is the upper bound of the range and is still accepted; the result arrives through the
  // reference argument.
  EXPECT_TRUE(read_u8(parsed("255"), byte).ok());
  EXPECT_EQ(byte, 255);
  std::size_t index = 0;
  EXPECT_EQ(read_usize(parsed("-1"), index).message(), "invalid value: integer `-1`, expected usize");
  std::uint32_t u32 = 0;
  // 1e2 equals a whole number but has the floating kind, so an integer reader refuses it. The
  // message formats the parsed double, hence `100.0` and not the spelling of the input.
  EXPECT_EQ(read_u32(parsed("1e2"), u32).message(), "invalid type: floating point `100.0`, expected u32");
  std::string text;
  EXPECT_EQ(read_string(parsed("null"), text).message(), "invalid type: null, expected a string");
  EXPECT_EQ(read_string(parsed("[]"), text).message(), "invalid type: sequence, expected a string");
  EXPECT_EQ(read_string(parsed("{}"), text).message(), "invalid type: map, expected a string");
  bool flag = false;
  EXPECT_EQ(read_bool(parsed("\"true\""), flag).message(), "invalid type: string \"true\", expected a boolean");
  double number = 0;
  // The double reader is wider than the integer readers: it takes integers too and converts them.
  EXPECT_TRUE(read_f64(parsed("-7"), number).ok());
  EXPECT_EQ(number, -7.0);
}

TEST(CommandArgumentsTest, EachKindReadsOrGivesTheReplyText) {
  Value payload = parsed(R"({
    "tabId": "tab-1", "number": 5, "percent": 50.5, "negative": -1, "big": 300, "ten": 10,
    "private": null, "flag": "yes", "ids": ["a", 1], "order": ["a", "b"], "x": 1.5
  })");
  // The command name given here serves for the messages. Each failure below starts with the key
  // and this name, followed by the text of the scalar reader or the missing-key text.
  CommandArguments navigate("navigate", payload);
  EXPECT_EQ(navigate.text("tabId").value(), "tab-1");
  EXPECT_EQ(navigate.text("url").message(),
            "invalid args `url` for command `navigate`: command navigate missing required key url");
  EXPECT_EQ(navigate.text("number").message(),
            "invalid args `number` for command `navigate`: invalid type: integer `5`, expected a string");
  EXPECT_EQ(navigate.byte("percent").message(),
            "invalid args `percent` for command `navigate`: invalid type: floating point `50.5`, expected u8");
  EXPECT_EQ(navigate.byte("negative").message(),
            "invalid args `negative` for command `navigate`: invalid value: integer `-1`, expected u8");
  EXPECT_EQ(navigate.byte("big").message(),
            "invalid args `big` for command `navigate`: invalid value: integer `300`, expected u8");
  EXPECT_EQ(navigate.byte("ten").value(), 10);
  EXPECT_EQ(navigate.index("negative").message(),
            "invalid args `negative` for command `navigate`: invalid value: integer `-1`, expected usize");
  EXPECT_EQ(navigate.index("ten").value(), 10u);
  // Optional readers treat a null member and an absent one alike and give an empty optional. A
  // member of the wrong type is still an error, as the "flag" case shows.
  EXPECT_EQ(navigate.optional_flag("private").value(), std::nullopt);
  EXPECT_EQ(navigate.optional_flag("absent").value(), std::nullopt);
  EXPECT_EQ(navigate.optional_flag("flag").message(),
            "invalid args `flag` for command `navigate`: invalid type: string \"yes\", expected a boolean");
  // For a required flag null counts as present, so the error is about its type and not about a
  // missing key.
  EXPECT_EQ(navigate.flag("private").message(),
            "invalid args `private` for command `navigate`: invalid type: null, expected a boolean");
  // One bad element fails the whole list, and the message describes that element without giving
  // its index.
  EXPECT_EQ(navigate.texts("ids").message(),
            "invalid args `ids` for command `navigate`: invalid type: integer `1`, expected a string");
  EXPECT_EQ(navigate.texts("order").value(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(navigate.optional_texts("private").value(), std::nullopt);
  EXPECT_EQ(navigate.optional_text("tabId").value(), std::optional<std::string>("tab-1"));
  EXPECT_EQ(navigate.number("x").value(), 1.5);
  // A number argument also accepts an integer, so 10 is read as 10.0.
  EXPECT_EQ(navigate.number("ten").value(), 10.0);
}

TEST(CommandArgumentsTest, PayloadsWithoutMembers) {
  // A payload that is valid JSON but not an object acts as if it had no members: required keys are
  // missing and optional ones are empty.
  Value array = parsed("[1]");
  CommandArguments not_an_object("reload", array);
  EXPECT_EQ(not_an_object.text("tabId").message(),
            "invalid args `tabId` for command `reload`: command reload missing required key tabId");
  EXPECT_EQ(not_an_object.optional_flag("private").value(), std::nullopt);
  // A bytes payload is kept apart from an empty one, so that a required key is reported with a
  // message about the kind of call.
  CommandArguments bytes = CommandArguments::bytes_payload("reload");
  EXPECT_EQ(bytes.text("tabId").message(),
            "invalid args `tabId` for command `reload`: command reload expected a value for key tabId but the "
            "IPC call used a bytes payload");
}

TEST(CommandArgumentsTest, RecordReadersGetTheValueAndTheirMessagesAreWrapped) {
  Value payload = parsed(R"({"rows": 3})");
  CommandArguments arguments("control_address_suggestions_popover", payload);
  // A reader passed to read() gets the member's value and returns its own Result. Its error
  // carries no key or command; read() puts that prefix in front, as the first expectation shows.
  auto reader = [](const Value& value) -> Result<std::vector<std::string>> {
    std::vector<std::string> texts;
    Result<void> read = read_string_list(value, texts);
    if (!read) return std::move(read).error();
    return texts;
  };
  EXPECT_EQ((arguments.read<std::vector<std::string>>("rows", reader).message()),
            "invalid args `rows` for command `control_address_suggestions_popover`: invalid type: integer `3`, "
            "expected a sequence");
  // The payload has no "anchor" member, so the result is the missing-key message and not a type
  // error from the reader.
  EXPECT_EQ((arguments.read<std::vector<std::string>>("anchor", reader).message()),
            "invalid args `anchor` for command `control_address_suggestions_popover`: command "
            "control_address_suggestions_popover missing required key anchor");
}

}  // namespace
}  // namespace zelo::json

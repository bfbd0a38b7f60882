/*
 * Pins down the text form of a command call: a secret, a payload kind, the length of the command's
 * name, then the name and its arguments run together. The reader splits such a text or refuses it
 * whole, and a second function turns the text of a bytes payload into the bytes themselves.
 */
#include "shell_gtk/call_message.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelo::shell::gtk {
namespace {

TEST(CallMessage, ReadsTheSecretKindNameAndArguments) {
  struct Case {
    const char* text;
    const char* secret;
    PayloadKind kind;
    const char* command;
    const char* arguments;
  };
  // The length alone ends the name: in "4:a,b:{" the name is "a,b:", comma and colon included.
  // Arguments of the bytes kind come out still encoded as UTF-8.
  const Case cases[] = {
      {"s3cret,json,17:get_browser_state{}", "s3cret", PayloadKind::kJson, "get_browser_state", "{}"},
      {",json,4:a,b:{\"x\":1}", "", PayloadKind::kJson, "a,b:", "{\"x\":1}"},
      {"s,bytes,1:x\xc3\xbf\x01", "s", PayloadKind::kBytes, "x", "\xc3\xbf\x01"},
      {"s,json,0:", "s", PayloadKind::kJson, "", ""},
      // The name's length counts UTF-16 code units: two for a character
      // beyond U+FFFF, one for any other.
      {"s,json,4:\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80{}", "s", PayloadKind::kJson,
       "\xc3\xa9\xe2\x80\xa8\xf0\x9f\x98\x80", "{}"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto read = read_call_message(c.text);
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->secret, c.secret);
    EXPECT_EQ(read->kind, c.kind);
    EXPECT_EQ(read->command, c.command);
    EXPECT_EQ(read->arguments, c.arguments);
  }
}

TEST(CallMessage, RefusesWhatIsNoCall) {
  // One unit over the longest name accepted, which the end of this test checks with 256.
  const std::string long_name(257, 'x');
  const std::string long_secret(65, 's');
  for (const std::string& text : {
           std::string(""),
           std::string("get_browser_state"),
           std::string("s,text,1:x{}"),
           std::string("s,json,:x{}"),
           std::string("s,json,1x{}"),
           std::string("s,json,5:abc"),                    // shorter than its length
           std::string("s,json,1:\xf0\x9f\x98\x80"),       // half a character
           "s,json,257:" + long_name + "{}",
           std::string("s,json,99999999999999999999999:x"),
           long_secret + ",json,1:x{}",
       }) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(read_call_message(text).has_value());
  }
  const std::string longest(256, 'x');
  EXPECT_TRUE(read_call_message("s,json,256:" + longest).has_value());
}

// Each character becomes the one byte of its code, so C3 BF, which is U+00FF, turns into FF. A
// code above U+00FF or broken UTF-8 fails the conversion.
TEST(CallMessage, CharCodesBecomeBytes) {
  struct Case {
    std::string text;
    std::optional<std::string> bytes;
  };
  const Case cases[] = {
      {"", ""},
      {std::string("a\0b", 3), std::string("a\0b", 3)},
      {"\xc2\x80\xc2\xbf\xc3\x80\xc3\xbf", "\x80\xbf\xc0\xff"},
      {"\xc4\x80", std::nullopt},            // U+0100
      {"\xe2\x80\xa8", std::nullopt},        // U+2028
      {"\xc3", std::nullopt},                // cut short
      {"\xc3\x41", std::nullopt},            // no continuation byte
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // The conversion rewrites its argument in place, so it gets a copy of the constant case.
    std::string text = c.text;
    const bool ok = bytes_of_char_codes(text);
    EXPECT_EQ(ok, c.bytes.has_value());
    if (ok && c.bytes) {
      EXPECT_EQ(text, *c.bytes);
    }
  }
}

}  // namespace
}  // namespace zelo::shell::gtk

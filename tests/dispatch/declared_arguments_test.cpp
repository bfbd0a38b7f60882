/*
 * Checks argument lists that are declared once and then read for a command body. read_then takes
 * the fields from the payload in the order of declaration and hands the body plain typed values.
 * The first field that fails to read ends the call with its error, and the body is not run.
 */
#include "dispatch/declared_arguments.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "json/value.h"
#include "json/value_reader.h"

namespace zelo::dispatch {
namespace {

// For well-formed literals only, since the parse result is unwrapped without a check.
json::Value parsed(std::string_view text) { return json::parse_value(text).value(); }

// Turns a reader that fills an output parameter into one that returns its value, the form a Record
// field is given.
Result<std::vector<std::string>> read_rows(const json::Value& value) {
  std::vector<std::string> rows;
  Result<void> read = json::read_string_list(value, rows);
  if (!read) return std::move(read).error();
  return rows;
}

const Arguments kDeclared{Text{"tabId"}, Flag{"enabled"}, OptionalText{"note"}, Record{"rows", read_rows}};

TEST(DeclaredArguments, TheBodyGetsTheValuesInTheirOrder) {
  // The members stand in another order than the declaration, and note is missing. The body still
  // gets its values in declared order, with an empty optional that prints as "-".
  const json::Value payload = parsed(R"({"rows": ["a", "b"], "enabled": true, "tabId": "tab-1"})");
  const Result<std::string> reply = kDeclared.read_then(
      CommandArguments("cmd", payload),
      [](std::string tab_id, bool enabled, std::optional<std::string> note,
         std::vector<std::string> rows) -> Result<std::string> {
        return tab_id + (enabled ? " on " : " off ") + note.value_or("-") + " " + rows[0] + rows[1];
      });
  EXPECT_EQ(reply.value(), "tab-1 on - ab");
}

TEST(DeclaredArguments, TheFirstFailureInDeclarationOrderIsTheReplyAndTheBodyDoesNotRun) {
  struct Case {
    std::string_view payload;
    std::string_view reply;
  };
  // Each case mends the field that failed in the case before and leaves a later one wrong, so the
  // reply shows which field was read first.
  const Case cases[] = {
      {R"({"rows": 1, "enabled": 1})",
       "invalid args `tabId` for command `cmd`: command cmd missing required key tabId"},
      {R"({"tabId": "t", "rows": 1, "enabled": 1})",
       "invalid args `enabled` for command `cmd`: invalid type: integer `1`, expected a boolean"},
      {R"({"tabId": "t", "enabled": false, "note": 2, "rows": 1})",
       "invalid args `note` for command `cmd`: invalid type: integer `2`, expected a string"},
      {R"({"tabId": "t", "enabled": false, "rows": 1})",
       "invalid args `rows` for command `cmd`: invalid type: integer `1`, expected a sequence"},
  };
  for (const Case& c : cases) {
    const json::Value payload = parsed(c.payload);
    // The body accepts any arguments and does nothing but set this flag, so a call that should not
    // happen is noticed.
    bool ran = false;
    const Result<std::string> reply =
        kDeclared.read_then(CommandArguments("cmd", payload), [&](auto&&...) -> Result<std::string> {
          ran = true;
          return std::string();
        });
    EXPECT_EQ(reply.message(), c.reply) << c.payload;
    EXPECT_FALSE(ran) << c.payload;
  }
}

}  // namespace
}  // namespace zelo::dispatch

// Reading session.json, history.json and filtering.json.

#include <gtest/gtest.h>

#include "records/filter_settings_json.h"
#include "records/history_json.h"
#include "records/session_json.h"

namespace zelo::records {
namespace {

struct Case {
  // The JSON document handed to the reader whole. Rows keep it on one line where they can, so that
  // an expected column is simply a count of bytes from its start.
  std::string text;
  std::string expected;  // the message, or "ok"
};

// Folds a read into one string so that a single table can hold accepted and refused inputs side by
// side. "ok" stands for success, and a failure gives its message unchanged, position included.
std::string session_outcome(const std::string& text) {
  Result<PersistedSession> session = read_persisted_session(text);
  return session ? "ok" : session.message();
}

// The two required keys that follow the version, without braces. Rows put it after the part under
// test, so its length never shifts the column of an error in the version. `recentlyClosed` is left
// out because the reader does not need it.
const std::string kRest = R"("tabs":[],"activeTabId":"")";

// Fixes the exact wording and position of each error. A wrong scalar is reported at its last byte:
// `{"version":` takes 11 bytes, so `"1"` ends at column 14. A wrong array or object is reported
// before its bracket is consumed, hence column 11 for `[1]`. A broken number or word points at the
// byte that broke it, such as the comma after `nul` at column 15.
TEST(StoredReadersTest, SessionMessagesAndPositions) {
  // Several rows pin which check comes first. A repeated key fails at its closing quote, column
  // 22, even when the text ends right there, so neither colon nor value is looked at. Absent keys
  // are named in the order version, tabs, activeTabId. In array form the fourth element may be
  // missing, the third may not. With 130 brackets the second one already fails as a version,
  // before depth matters.
  const Case cases[] = {
      {R"({"version":1,)" + kRest + "}", "ok"},
      {R"({"version":2,)" + kRest + "}", "ok"},
      {R"({"version":"1",)" + kRest + "}", "invalid type: string \"1\", expected u32 at line 1 column 14"},
      {R"({"version":-1,)" + kRest + "}", "invalid value: integer `-1`, expected u32 at line 1 column 13"},
      {R"({"version":1.5,)" + kRest + "}", "invalid type: floating point `1.5`, expected u32 at line 1 column 14"},
      {R"({"version":[1],)" + kRest + "}", "invalid type: sequence, expected u32 at line 1 column 11"},
      {R"({"version":01,)" + kRest + "}", "invalid number at line 1 column 13"},
      {R"({"version":1.,)" + kRest + "}", "invalid number at line 1 column 14"},
      {R"({"version":-,)" + kRest + "}", "invalid number at line 1 column 13"},
      {R"({"version":1e400,)" + kRest + "}", "number out of range at line 1 column 16"},
      {R"({"version":nul,)" + kRest + "}", "expected ident at line 1 column 15"},
      {R"({"version":1})", "missing field `tabs` at line 1 column 13"},
      {R"({ })", "missing field `version` at line 1 column 3"},
      {R"({"version":1,"tabs":[]})", "missing field `activeTabId` at line 1 column 23"},
      {R"({"version":1,"tabs":[],"ActiveTabId":""})", "missing field `activeTabId` at line 1 column 40"},
      {R"({"version":1,"version":1,)" + kRest + "}", "duplicate field `version` at line 1 column 22"},
      {R"({"version":1,"version")", "duplicate field `version` at line 1 column 22"},
      {R"({"version":1,"tabs":[],"activeTabId":"",})", "trailing comma at line 1 column 41"},
      {R"({version:1})", "key must be a string at line 1 column 2"},
      {R"({"version":1,"tabs":[],"activeTabId" 5})", "expected `:` at line 1 column 38"},
      {R"({"version":1,"tabs":[] "activeTabId":""})", "expected `,` or `}` at line 1 column 24"},
      {R"({"\u0076ersion":1,)" + kRest + "}", "ok"},
      {R"([1,[]])", "invalid length 2, expected struct PersistedSession with 4 elements at line 1 column 6"},
      {R"([1,[],""])", "ok"},
      {R"([1,[],"",[],5])", "trailing characters at line 1 column 13"},
      {R"([1,[],"",[],])", "trailing comma at line 1 column 13"},
      {std::string(130, '['), "invalid type: sequence, expected u32 at line 1 column 1"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {R"({"version":1,)" + kRest + "}\n\n  \n", "ok"},
      {R"({"version":1,)" + kRest + "}\n{}", "trailing characters at line 2 column 1"},
      {"\xEF\xBB\xBF{}", "expected value at line 1 column 1"},
      {R"({"version":1,)" + kRest + R"(,"recentlyClosed":null})",
       "invalid type: null, expected a sequence at line 1 column 61"},
      {R"({"version":1,"tabs":{},"activeTabId":""})", "invalid type: map, expected a sequence at line 1 column 20"},
      {R"({"version":1,"tabs":[{"id":"tab-1","url":"","title":"","zoom":null}],"activeTabId":""})",
       "invalid type: null, expected f64 at line 1 column 66"},
      {R"({"version":1,"tabs":[{"id":"tab-1","url":""}],"activeTabId":""})",
       "missing field `title` at line 1 column 44"},
      {R"({"version":1,"tabs":[["tab-1",""]],"activeTabId":""})",
       "invalid length 2, expected struct SessionTab with 4 elements at line 1 column 33"},
      {R"({"version":1,"tabs":[5],"activeTabId":""})",
       "invalid type: integer `5`, expected struct SessionTab at line 1 column 22"},
      {R"({"version":1,"tabs":[{"id":1}],"activeTabId":""})",
       "invalid type: integer `1`, expected a string at line 1 column 28"},
  };
  // The input is printed on a mismatch because many rows share almost the same message, and the
  // message alone would not tell which row failed.
  for (const Case& c : cases) EXPECT_EQ(session_outcome(c.text), c.expected) << c.text;
}

// Covers what the reader tolerates: keys in any order, unknown keys at both levels with values of
// any shape, and tabs written as objects or as arrays within one list.
TEST(StoredReadersTest, SessionDefaultsFormsAndUnknownKeys) {
  Result<PersistedSession> session = read_persisted_session(R"({
    "activeTabId": "tab-2",
    "windowLabel": {"deep": [[[{"x": null}]]]},
    "tabs": [
      {"id": "tab-1", "url": "https://a.example/", "title": "A", "windowLabel": "main", "extra": {"k": [1, 2]}},
      ["tab-2", "https://b.example/", "B", 2],
      ["tab-3", "", ""]
    ],
    "version": 1
  })");
  // Stops the test here on a failed read, since the lines below reach into the value, which exists
  // only on success.
  ASSERT_TRUE(session.ok()) << session.message();
  EXPECT_EQ(session->version, 1u);
  EXPECT_EQ(session->active_tab_id, "tab-2");
  ASSERT_EQ(session->tabs.size(), 3u);
  // The tab's own `windowLabel` and `extra` are skipped, and the absent zoom becomes 1.0.
  EXPECT_EQ(session->tabs[0], (SessionTab{"tab-1", "https://a.example/", "A", 1.0}));
  // In array form the position decides the field: id, url, title, zoom. The integer 2 is accepted
  // where a floating point number is wanted.
  EXPECT_EQ(session->tabs[1], (SessionTab{"tab-2", "https://b.example/", "B", 2.0}));
  EXPECT_EQ(session->tabs[2], (SessionTab{"tab-3", "", "", 1.0}));
  // A missing `recentlyClosed` reads as an empty list, whereas an explicit null is an error in the
  // table above.
  EXPECT_TRUE(session->recently_closed.empty());

  // The record and the tabs inside it can both be arrays. The fourth position of the outer one is
  // the recently closed list.
  Result<PersistedSession> array_form = read_persisted_session(R"([1, [], "", [["tab-9", "u", "t", 0.5]]])");
  ASSERT_TRUE(array_form.ok()) << array_form.message();
  EXPECT_EQ(array_form->recently_closed, (std::vector<SessionTab>{{"tab-9", "u", "t", 0.5}}));
}

// A huge string under an unknown key must not make the read fail, and the column must still be
// right when the text ends deep inside it.
TEST(StoredReadersTest, AHundredMegabyteValueIsPassedOver) {
  std::string text = R"({"ignored":")";
  text.append(100'000'000, 'x');
  text += R"(","version":1,)" + kRest + "}";
  Result<PersistedSession> session = read_persisted_session(text);
  EXPECT_TRUE(session.ok()) << session.message();
  // The full text has 100,000,053 bytes, so half of it, 50,000,026, ends among the x's. The string
  // is then never closed, and the error column equals the number of bytes left.
  text.resize(text.size() / 2);
  EXPECT_EQ(read_persisted_session(text).message(),
            "EOF while parsing a string at line 1 column " + std::to_string(text.size()));
}

// Values under unknown keys are not held to a nesting limit. Skipping them with one recursive call
// per bracket would risk running out of stack at 100,000 levels.
TEST(StoredReadersTest, IgnoredKeysMayNestBeyondTheBudget) {
  std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  Result<PersistedSession> session =
      read_persisted_session(R"({"ignored":)" + deep + R"(,"version":1,)" + kRest + "}");
  EXPECT_TRUE(session.ok()) << session.message();
}

// Does for filter settings what session_outcome does for sessions, so the same Case table can be
// used.
std::string filter_outcome(const std::string& text) {
  Result<FilterSettings> settings = read_filter_settings(text);
  return settings ? "ok" : settings.message();
}

// `updatedAt` is the one key an object may leave out here. Absent and null both read as no time,
// and a number is taken as it is.
TEST(StoredReadersTest, FilterSettingsOptionalUpdateTimeAndMessages) {
  // Every key except `updatedAt`, without braces, so each variant below differs only in how it
  // gives that key. `compiledRules` is a string that happens to contain JSON, not an array.
  const std::string base =
      R"("version":1,"enabled":true,"exceptions":["a.com"],"sourceUrl":"s","acceptedRules":3,"rawRules":"r","compiledRules":"[]")";
  Result<FilterSettings> without = read_filter_settings("{" + base + "}");
  ASSERT_TRUE(without.ok()) << without.message();
  EXPECT_EQ(without->updated_at, std::nullopt);
  Result<FilterSettings> with_null = read_filter_settings("{" + base + R"(,"updatedAt":null})");
  ASSERT_TRUE(with_null.ok());
  EXPECT_EQ(with_null->updated_at, std::nullopt);
  Result<FilterSettings> with_time = read_filter_settings("{" + base + R"(,"updatedAt":1700000000})");
  ASSERT_TRUE(with_time.ok());
  EXPECT_EQ(with_time->updated_at, 1700000000u);
  // In array form nothing can be left out: an unknown time needs an explicit null in fifth place
  // to keep the later values in position. Four or seven elements are refused below.
  Result<FilterSettings> array = read_filter_settings(R"([1,false,[],"s",null,0,"",""])");
  ASSERT_TRUE(array.ok()) << array.message();
  EXPECT_EQ(array->updated_at, std::nullopt);

  // The object without `enabled` also lacks `rawRules`, yet only `enabled` is reported, as it
  // comes earlier in the record's order. A value of the wrong type fails at once, before absent
  // keys are considered, so those rows need only one key.
  const Case cases[] = {
      {R"([1,false,[],"s"])", "invalid length 4, expected struct FilterSettings with 8 elements at line 1 column 16"},
      {R"([1,false,[],"s",null,0,""])",
       "invalid length 7, expected struct FilterSettings with 8 elements at line 1 column 26"},
      {R"({"version":1,"exceptions":[],"sourceUrl":"s","acceptedRules":0,"compiledRules":""})",
       "missing field `enabled` at line 1 column 82"},
      {R"({"acceptedRules":-3})", "invalid value: integer `-3`, expected u64 at line 1 column 19"},
      {R"({"exceptions":["a",1]})", "invalid type: integer `1`, expected a string at line 1 column 20"},
      {R"({"updatedAt":-1})", "invalid value: integer `-1`, expected u64 at line 1 column 15"},
      {R"({"updatedAt":"x"})", "invalid type: string \"x\", expected u64 at line 1 column 16"},
      {R"({"enabled":1})", "invalid type: integer `1`, expected a boolean at line 1 column 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(filter_outcome(c.text), c.expected) << c.text;
}

// Entries of one list may mix object and array form. All three fields are required in both, and
// the time must be a whole number.
TEST(StoredReadersTest, LegacyHistoryMixesForms) {
  Result<LegacyHistory> history = read_legacy_history(
      R"({"version":1,"entries":[{"url":"u1","title":"t1","visitedAt":5},["u2","t2",6]]})");
  ASSERT_TRUE(history.ok()) << history.message();
  EXPECT_EQ(history->entries, (std::vector<LegacyHistoryEntry>{{"u1", "t1", 5}, {"u2", "t2", 6}}));
  EXPECT_EQ(read_legacy_history(R"({"version":1,"entries":[{"url":"u","title":"t"}]})").message(),
            "missing field `visitedAt` at line 1 column 47");
  EXPECT_EQ(read_legacy_history(R"({"version":1,"entries":[["u","t"]]})").message(),
            "invalid length 2, expected struct LegacyHistoryEntry with 3 elements at line 1 column 33");
  // The outer record has no optional part, so an array with only the version is refused, unlike a
  // session, which may lack its last element.
  EXPECT_EQ(read_legacy_history(R"([1])").message(),
            "invalid length 1, expected struct LegacyHistory with 2 elements at line 1 column 3");
  EXPECT_EQ(read_legacy_history(R"({"version":1,"entries":[{"url":"u","title":"t","visitedAt":1.5}]})").message(),
            "invalid type: floating point `1.5`, expected u64 at line 1 column 62");
}

}  // namespace
}  // namespace zelo::records

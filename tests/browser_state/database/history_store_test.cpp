/*
 * Pins how visits are inserted, listed, searched, retitled and cleared, and what the lists do with
 * damaged rows. Most tests store visits through visit() and compare only the titles that come
 * back, in order, because the row id and not the visit time decides what is newest. Icons are kept
 * in their own table and joined to a visit by page address. Tests that need contents the store
 * would not write itself insert them with raw SQL.
 */
#include <gtest/gtest.h>

#include "browser_state/database/favicon_store.h"
#include "browser_state/database/history_store.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

class HistoryStoreTest : public testing_support::DatabaseTest {
 protected:
  // The assertion returns from this helper only, so after a failed insert the calling test runs on
  // with the visit absent. Tests that pass no time give all their visits the same one, which
  // leaves the id to order them.
  void visit(const std::string& url, const std::string& title, std::int64_t at = 100) {
    auto stored = insert_history_visit(db(), url, title, at);
    ASSERT_TRUE(stored.ok()) << stored.message();
  }
  std::vector<std::string> titles(const Result<std::vector<HistoryEntry>>& list) {
    std::vector<std::string> out;
    // ASSERT cannot be used in a function that returns a value. A failed list is therefore
    // recorded as a failure and comes back as an empty vector.
    EXPECT_TRUE(list.ok()) << (list.ok() ? "" : list.message());
    if (list.ok()) {
      for (const auto& entry : *list) out.push_back(entry.title);
    }
    return out;
  }
  std::vector<std::string> search(const std::string& query) {
    return titles(search_history_entries(db(), query, kHistoryListLimit));
  }
};

// An empty table is no error for the lists, for a title change that matches no visit, or for
// clearing. Only the lookup by id fails when there is no row.
TEST_F(HistoryStoreTest, EmptyTable) {
  EXPECT_TRUE(titles(recent_history_entries(db(), 10)).empty());
  EXPECT_TRUE(titles(search_history_entries(db(), std::nullopt, 10)).empty());
  auto missing = history_visit_by_id(db(), 1);
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.message(), "Query returned no rows");
  EXPECT_TRUE(update_latest_visit_title(db(), "https://none.example/", "T").ok());
  EXPECT_TRUE(clear_history_visits(db()).ok());
}

TEST_F(HistoryStoreTest, InsertReadsBackWithFaviconAndClampedTime) {
  ASSERT_TRUE(save_page_favicon(db(), "https://a.example/", "https://a.example/i.png", "image/png",
                                "data:image/png;base64,AA==").ok());
  auto stored = insert_history_visit(db(), "https://a.example/", "A", -5);
  ASSERT_TRUE(stored.ok()) << stored.message();
  EXPECT_EQ(stored->id, "1");
  EXPECT_EQ(stored->url, "https://a.example/");
  EXPECT_EQ(stored->visited_at, 0u);
  // The favicon is the image data of the icon row saved above, not its address, which shows that
  // the data is preferred when both are stored.
  EXPECT_EQ(stored->favicon, "data:image/png;base64,AA==");
  // The time is stored unchanged; only the read clamps it.
  EXPECT_EQ(shell("SELECT visited_at FROM history_visits;"), "-5\n");
}

// Times fall while ids rise, so sorting by time would reverse the result. Ids 5 to 1 hold A3,
// A-upper, A2, B1 and A1. The recent list drops A2 and A1 because A3 has the same URL, but keeps
// A-upper, since URLs are compared with case. Searching lists repeated visits too.
TEST_F(HistoryStoreTest, NewestIsTheHighestIdAndRecentListsEachUrlOnce) {
  visit("https://a.example/", "A1", 300);
  visit("https://b.example/", "B1", 200);
  visit("https://a.example/", "A2", 100);
  visit("https://A.example/", "A-upper", 50);
  visit("https://a.example/", "A3", 10);
  EXPECT_EQ(titles(recent_history_entries(db(), 10)),
            (std::vector<std::string>{"A3", "A-upper", "B1"}));
  EXPECT_EQ(search(""), (std::vector<std::string>{"A3", "A-upper", "A2", "B1", "A1"}));
  EXPECT_EQ(titles(recent_history_entries(db(), 2)), (std::vector<std::string>{"A3", "A-upper"}));
}

TEST_F(HistoryStoreTest, RecentLimitTakesTheNewestPages) {
  for (int i = 0; i < 25; ++i) visit("https://p" + std::to_string(i) + ".example/", "P" + std::to_string(i));
  auto recent = titles(recent_history_entries(db(), 10));
  ASSERT_EQ(recent.size(), 10u);
  // The visits carry ids 1 to 25 for P0 to P24, so the ten newest run from P24 down to P15.
  EXPECT_EQ(recent.front(), "P24");
  EXPECT_EQ(recent.back(), "P15");
}

TEST_F(HistoryStoreTest, SearchMatching) {
  visit("https://example.com/a_b", "Percent 100% done");
  visit("https://example.com/plain", "back\\slash title");
  visit("https://example.com/x", "lower title");
  visit("https://example.com/y", "\xC3\xA9t\xC3\xA9");  // "été"
  visit("https://example.com/z", "two  spaces");

  // The wildcards of SQL LIKE must match only themselves: "_" finds the first visit through the
  // a_b in its URL, whereas an unescaped one would match all five rows.
  struct Case {
    std::string query;
    std::vector<std::string> expected;
  } cases[] = {
      {"%", {"Percent 100% done"}},
      {"_", {"Percent 100% done"}},
      {"\\", {"back\\slash title"}},
      {"LOWER", {"lower title"}},
      {"  lower  ", {"lower title"}},
      {"\xC3\x89T\xC3\x89", {}},            // "ÉTÉ": non-ASCII letters match only themselves
      {"\xC3\xA9t\xC3\xA9", {"\xC3\xA9t\xC3\xA9"}},
      {"two  spaces", {"two  spaces"}},
      {"two spaces", {}},
      {"\xE3\x80\x80" "lower\t", {"lower title"}},  // ideographic space and tab are trimmed
      {"example.com/A_B", {"Percent 100% done"}},    // matches the URL, case-insensitive
  };
  for (const Case& c : cases) EXPECT_EQ(search(c.query), c.expected) << "query: " << c.query;

  auto all = search_history_entries(db(), std::nullopt, kHistoryListLimit);
  EXPECT_EQ(titles(all).size(), 5u);
  // A query that is blank after trimming behaves like no query at all, so all five visits come
  // back.
  EXPECT_EQ(search("   "), titles(all));
  EXPECT_EQ(search(""), titles(all));
}

TEST_F(HistoryStoreTest, SearchPatternEscaping) {
  // The query is trimmed first, then a backslash goes before each backslash, percent sign and
  // underscore, and the outer percent signs allow a match anywhere. An empty query leaves just
  // those two, which match any text.
  EXPECT_EQ(history_search_pattern("  a\\b%c_d \t"), "%a\\\\b\\%c\\_d%");
  EXPECT_EQ(history_search_pattern(""), "%%");
}

TEST_F(HistoryStoreTest, TitleChangeHitsOnlyTheNewestVisitOfThatExactUrl) {
  visit("https://a.example/", "old");
  visit("https://a.example/", "newer");
  visit("https://A.example/", "other case");
  // Of ids 1, 2 and 3 this must pick id 2: id 3 is newer but its URL differs in case, and id 1 is
  // an older visit to the same URL.
  ASSERT_TRUE(update_latest_visit_title(db(), "https://a.example/", "retitled").ok());
  EXPECT_EQ(search(""), (std::vector<std::string>{"other case", "retitled", "old"}));
}

TEST_F(HistoryStoreTest, ClearingKeepsFaviconsAndNeverReusesIds) {
  visit("https://a.example/", "A");
  visit("https://b.example/", "B");
  ASSERT_TRUE(save_page_favicon(db(), "https://a.example/", "i", std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(clear_history_visits(db()).ok());
  EXPECT_TRUE(search("").empty());
  EXPECT_EQ(shell("SELECT count(*) FROM favicons;"), "1\n");
  auto next = insert_history_visit(db(), "https://c.example/", "C", 1);
  ASSERT_TRUE(next.ok());
  // A and B had ids 1 and 2. Numbering goes on after clearing, so an id still held by a caller
  // cannot come to mean another visit.
  EXPECT_EQ(next->id, "3");
}

TEST_F(HistoryStoreTest, TitlesWithNulAndInvalidUtf8StayReadable) {
  // The explicit length is needed, because a string built from the bare literal would end at the
  // NUL.
  std::string with_nul("a\0b", 3);
  visit("https://nul.example/", with_nul);
  visit("https://bad.example/", "bad \xFF\xFE title");
  auto list = search_history_entries(db(), std::nullopt, 10);
  ASSERT_TRUE(list.ok()) << list.message();
  ASSERT_EQ(list->size(), 2u);
  // Each of the two invalid bytes becomes one U+FFFD. This happens on insert, since raw bytes
  // already in the table make the list fail, as the next test shows.
  EXPECT_EQ((*list)[0].title, "bad \xEF\xBF\xBD\xEF\xBF\xBD title");
  EXPECT_EQ((*list)[1].title, with_nul);
}

// SQLite keeps whatever bytes another program stored (an old import, the
// sqlite3 shell): text that is not UTF-8 fails the list instead of reaching
// the UI, whichever column holds it and wherever in the text it sits.
TEST_F(HistoryStoreTest, TextThatIsNotUtf8FailsTheList) {
  struct Case {
    std::string url, title, data_url, message;
  } cases[] = {
      {"X'68747470733A2F2F782E6578616D706C652F2F2F2F2FFF'", "'T'", "NULL",
       "Column 1 holds text that is not valid UTF-8"},
      {"'https://x.example/'", "X'C0AF'", "NULL", "Column 2 holds text that is not valid UTF-8"},
      {"'https://x.example/'", "X'41424344454647C3'", "NULL", "Column 2 holds text that is not valid UTF-8"},
      {"'https://x.example/'", "X'4142434445464748EDA080'", "NULL", "Column 2 holds text that is not valid UTF-8"},
      {"'https://x.example/'", "'T'", "X'646174613A696D6167652F706E673B2CF5808080'",
       "Column 4 holds text that is not valid UTF-8"},
  };
  for (const Case& c : cases) {
    exec("DELETE FROM history_visits; DELETE FROM favicons;");
    // The cast turns a hex literal into a text value without checking its bytes, which gets past
    // the repair done by insert_history_visit.
    exec("INSERT INTO history_visits(url, title, visited_at) VALUES (CAST(" + c.url + " AS TEXT), CAST(" +
         c.title + " AS TEXT), 1);");
    // The page address is copied from the visit, so the icon still joins when the URL itself holds
    // the bad bytes.
    exec("INSERT INTO favicons(page_url, icon_url, data_url, updated_at) SELECT url, 'i', CAST(" + c.data_url +
         " AS TEXT), 0 FROM history_visits;");
    auto list = search_history_entries(db(), std::nullopt, 10);
    ASSERT_FALSE(list.ok()) << c.title;
    // Columns count from 0 in these messages: the URL is 1, the title 2 and the icon data 4.
    EXPECT_EQ(list.message(), c.message);
    EXPECT_EQ(recent_history_entries(db(), 10).message(), c.message);
  }
}

TEST_F(HistoryStoreTest, RowOfTheWrongTypeFailsTheWholeList) {
  visit("https://a.example/", "A");
  // SQLite keeps 'soon' as text because it cannot be read as a number. The good row beside it must
  // not come back as a partial list.
  exec("INSERT INTO history_visits(url, title, visited_at) VALUES ('https://b.example/', 'B', 'soon');");
  auto list = search_history_entries(db(), std::nullopt, 10);
  ASSERT_FALSE(list.ok());
  EXPECT_EQ(list.message(), "Column 3 (visited_at) holds text where an integer is expected");
}

}  // namespace
}  // namespace zelo::database

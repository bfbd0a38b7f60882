/*
 * Pins the one-time imports of old history and old bookmarks into the database. Both follow the
 * same path: a flag in the metadata table ends the import at once, a table that already has rows
 * is left alone, and otherwise the given list is stored. The flag is set in the last two cases as
 * well, even for an empty list. Rows and flag belong to one transaction, so a failure leaves
 * neither and a later run can try again.
 */
#include <gtest/gtest.h>

#include "browser_state/database/history_store.h"
#include "browser_state/database/migrations.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

class MigrationsTest : public testing_support::DatabaseTest {
 protected:
  // The id and favicon keep their defaults, as the database assigns the visit ids.
  static records::HistoryEntry entry(std::string url, std::string title, std::uint64_t at) {
    records::HistoryEntry e;
    e.url = std::move(url);
    e.title = std::move(title);
    e.visited_at = at;
    return e;
  }
  std::string visits() { return shell("SELECT id, url, title, visited_at FROM history_visits ORDER BY id;"); }
  std::string flags() { return shell("SELECT key, value FROM metadata ORDER BY key;"); }
};

TEST_F(MigrationsTest, LegacyHistoryGoesInOnceWithTheFirstEntryNewest) {
  REQUIRE_SQLITE3_SHELL();
  // The list is newest first while the highest id counts as newest, so the import must insert from
  // the back: "A again" gets id 1 and "A" id 3. Repeated URLs and empty titles are kept.
  std::vector<records::HistoryEntry> list{entry("https://a/", "A", 3), entry("https://b/", "", 2),
                                          entry("https://a/", "A again", 1)};
  ASSERT_TRUE(migrate_legacy_json_history(db(), list).ok());
  EXPECT_EQ(visits(), "1|https://a/|A again|1\n2|https://b/||2\n3|https://a/|A|3\n");
  EXPECT_EQ(flags(), "legacy_json_history_migrated|1\n");
  EXPECT_EQ(shell("SELECT count(*) FROM favicons;"), "0\n");
  auto listed = search_history_entries(db(), std::nullopt, 10);
  ASSERT_TRUE(listed.ok());
  EXPECT_EQ((*listed)[0].title, "A");

  // With the flag set nothing more is imported, even after clearing.
  ASSERT_TRUE(clear_history_visits(db()).ok());
  // The table is empty again here, so only the flag can stop the import. Without it, cleared
  // history would return.
  ASSERT_TRUE(migrate_legacy_json_history(db(), list).ok());
  EXPECT_EQ(visits(), "");
}

TEST_F(MigrationsTest, LegacyHistoryFlagIsSetWhenNothingIsImported) {
  REQUIRE_SQLITE3_SHELL();
  // An empty list (no file) sets the flag, so a later file is never read in.
  ASSERT_TRUE(migrate_legacy_json_history(db(), {}).ok());
  EXPECT_EQ(flags(), "legacy_json_history_migrated|1\n");
  ASSERT_TRUE(migrate_legacy_json_history(db(), {entry("https://late/", "Late", 1)}).ok());
  EXPECT_EQ(visits(), "");

  // Visits already present and no flag: nothing imported, flag set.
  exec("DELETE FROM metadata; INSERT INTO history_visits(url, title, visited_at) VALUES ('https://x/', 'X', 1);");
  ASSERT_TRUE(migrate_legacy_json_history(db(), {entry("https://late/", "Late", 1)}).ok());
  // Only the visit inserted by hand is there, so the import did not mix its own entries into
  // existing history.
  EXPECT_EQ(visits(), "1|https://x/|X|1\n");
  EXPECT_EQ(flags(), "legacy_json_history_migrated|1\n");
}

TEST_F(MigrationsTest, FailedLegacyImportLeavesNoRowAndNoFlag) {
  REQUIRE_SQLITE3_SHELL();
  // The flag write fails inside the transaction: every visit goes again.
  exec("CREATE TRIGGER no_flags BEFORE INSERT ON metadata BEGIN SELECT RAISE(ABORT, 'flags are frozen'); END;");
  auto failed = migrate_legacy_json_history(db(), {entry("https://a/", "A", 1), entry("https://b/", "B", 2)});
  ASSERT_FALSE(failed.ok());
  // The trigger's own text comes through as the error message, not that of the rollback that
  // follows it.
  EXPECT_EQ(failed.message(), "flags are frozen");
  // The rollback must have ended the transaction, or later work on this connection would still run
  // inside it.
  EXPECT_FALSE(db().in_transaction());
  EXPECT_EQ(visits(), "");
  EXPECT_EQ(flags(), "");
}

TEST_F(MigrationsTest, LocalStorageBookmarksOnlyIntoAnEmptyTableOnce) {
  REQUIRE_SQLITE3_SHELL();
  std::vector<BookmarkNode> legacy{BookmarkFolder{"f", "F", {Bookmark{"b", "B", "https://b/", std::nullopt, std::nullopt}}}};
  // An empty list on a fresh database stores nothing but the flag.
  auto first = migrate_localstorage_bookmarks(db(), {});
  ASSERT_TRUE(first.ok());
  EXPECT_TRUE(first->empty());
  EXPECT_EQ(flags(), "localstorage_bookmarks_migrated|1\n");
  // The result is the tree as stored, not the list passed in, so the set flag gives an empty tree
  // although one folder is offered.
  auto later = migrate_localstorage_bookmarks(db(), legacy);
  ASSERT_TRUE(later.ok());
  EXPECT_TRUE(later->empty());

  // Without the flag, but with stored bookmarks: the list is ignored.
  exec("DELETE FROM metadata; INSERT INTO bookmarks(id, parent_id, position, kind, title, url) "
       "VALUES ('kept', NULL, 0, 'bookmark', 'Kept', 'https://k/');");
  auto kept = migrate_localstorage_bookmarks(db(), legacy);
  ASSERT_TRUE(kept.ok());
  EXPECT_EQ(testing_support::describe(*kept), "bookmark kept [Kept] https://k/\n");
  EXPECT_EQ(flags(), "localstorage_bookmarks_migrated|1\n");

  // Fresh: stored as given.
  exec("DELETE FROM metadata; DELETE FROM bookmarks;");
  auto stored = migrate_localstorage_bookmarks(db(), legacy);
  ASSERT_TRUE(stored.ok());
  // The ids are part of the description, so this also shows that the import keeps the given ids
  // instead of making new ones.
  EXPECT_EQ(testing_support::describe(*stored), testing_support::describe(legacy));
}

TEST_F(MigrationsTest, RefusedLegacyBookmarksLeaveNothingBehind) {
  REQUIRE_SQLITE3_SHELL();
  // The first bookmark is valid and brings an icon, so there is work to undo when the second one
  // breaks the unique id. Bookmarks, icons and the flag are then counted in one row, and 0/0/0
  // means that all three were rolled back.
  std::vector<BookmarkNode> legacy{
      Bookmark{"same", "A", "https://a/", std::nullopt, "data:image/png;base64,AA=="},
      Bookmark{"same", "B", "https://b/", std::nullopt, std::nullopt}};
  auto failed = migrate_localstorage_bookmarks(db(), legacy);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "UNIQUE constraint failed: bookmarks.id");
  EXPECT_EQ(shell("SELECT (SELECT count(*) FROM bookmarks) || '/' || (SELECT count(*) FROM favicons) || '/' || "
                  "(SELECT count(*) FROM metadata);"),
            "0/0/0\n");
}

// Conversion neither merges repeated URLs nor drops entries with an empty title or time 0. The id
// stays empty and the favicon unset, because the old entries have neither.
TEST(ConvertLegacyHistory, KeepsEveryEntryInOrder) {
  std::vector<records::LegacyHistoryEntry> legacy{{"https://a/", "A", 5}, {"https://a/", "", 0}};
  auto converted = convert_legacy_history(legacy);
  ASSERT_EQ(converted.size(), 2u);
  EXPECT_EQ(converted[0].id, "");
  EXPECT_EQ(converted[0].url, "https://a/");
  EXPECT_EQ(converted[0].visited_at, 5u);
  EXPECT_EQ(converted[1].title, "");
  EXPECT_EQ(converted[1].favicon, std::nullopt);
}

}  // namespace
}  // namespace zelo::database

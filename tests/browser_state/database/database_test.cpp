/*
 * Covers the database from opening to startup: creating file and schema, choosing the path,
 * transactions, access through the shared slot, and the import of an old history file. Failures
 * come back as results with a message, often SQLite's own text, and the tests compare these texts
 * exactly. A failed step must also leave things as they were, so many tests look at the file or
 * the rows again afterwards.
 */
#include <gtest/gtest.h>

#include "browser_state/database/connection.h"
#include "browser_state/database/history_store.h"
#include "browser_state/database/startup.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

using testing_support::DatabaseTest;
using testing_support::TempDir;

TEST(OpenBrowserDatabase, CreatesFoldersAndTheWholeSchema) {
  REQUIRE_SQLITE3_SHELL();
  TempDir dir;
  auto path = dir / "a/b/c/browser.sqlite";
  auto opened = open_browser_database(path);
  ASSERT_TRUE(opened.ok()) << opened.message();
  EXPECT_TRUE(std::filesystem::is_regular_file(path));

  // The sqlite_ names are SQLite's own: the autoindexes back the text primary keys, and
  // sqlite_sequence appears because a table uses AUTOINCREMENT. A new table or index in the schema
  // has to be added to this list.
  EXPECT_EQ(testing_support::sqlite3_shell(
                path, "SELECT type, name FROM sqlite_master ORDER BY type, name;"),
            "index|bookmarks_parent_order\n"
            "index|bookmarks_url\n"
            "index|history_url_latest\n"
            "index|history_visited_at\n"
            "index|sqlite_autoindex_bookmarks_1\n"
            "index|sqlite_autoindex_favicons_1\n"
            "index|sqlite_autoindex_metadata_1\n"
            "table|bookmarks\n"
            "table|favicons\n"
            "table|history_visits\n"
            "table|metadata\n"
            "table|sqlite_sequence\n");
  // Write-ahead logging is recorded in the file, so a separate sqlite3 process sees it too.
  // Foreign key enforcement belongs to a connection, which is why it is tested through the opened
  // one further down.
  EXPECT_EQ(testing_support::sqlite3_shell(path, "PRAGMA journal_mode;"), "wal\n");
  // Columns exactly as declared.
  EXPECT_EQ(testing_support::sqlite3_shell(
                path, "SELECT name, type, \"notnull\", pk FROM pragma_table_info('favicons');"),
            "page_url|TEXT|0|1\nicon_url|TEXT|1|0\nmime_type|TEXT|0|0\ndata_url|TEXT|0|0\n"
            "updated_at|INTEGER|1|0\n");
  EXPECT_EQ(testing_support::sqlite3_shell(
                path, "SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list('bookmarks');"),
            "bookmarks|parent_id|id|CASCADE\n");

  // Foreign keys are enforced on our connection.
  auto statement = Statement::prepare(
      *opened, "INSERT INTO bookmarks(id, parent_id, position, kind, title) VALUES ('a', 'none', 0, 'folder', 'A')");
  ASSERT_TRUE(statement.ok());
  // The parent 'none' does not exist, so the row is refused on running, not on preparing.
  auto done = statement->run();
  ASSERT_FALSE(done.ok());
  EXPECT_EQ(done.message(), "FOREIGN KEY constraint failed");
}

TEST(OpenBrowserDatabase, ReopeningKeepsEverything) {
  REQUIRE_SQLITE3_SHELL();
  TempDir dir;
  auto path = dir / "browser.sqlite";
  {
    // The inner block closes the first connection before the file is opened again.
    auto first = open_browser_database(path);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(insert_history_visit(*first, "https://a.example/", "A", 5).ok());
  }
  std::string schema_before = testing_support::sqlite3_shell(path, "SELECT sql FROM sqlite_master ORDER BY name;");
  // Opening goes through the schema setup again, which must leave existing tables and rows alone.
  auto second = open_browser_database(path);
  ASSERT_TRUE(second.ok()) << second.message();
  EXPECT_EQ(testing_support::sqlite3_shell(path, "SELECT sql FROM sqlite_master ORDER BY name;"), schema_before);
  EXPECT_EQ(testing_support::sqlite3_shell(path, "SELECT id, url, title, visited_at FROM history_visits;"),
            "1|https://a.example/|A|5\n");
}

TEST(OpenBrowserDatabase, RefusesWhatCannotBeOpened) {
  TempDir dir;
  // A file that is not a database fails at the first schema statement and
  // is left as it was.
  auto not_database = dir / "notes.sqlite";
  // Plain x characters lack the header that SQLite expects at the start of a database file.
  std::string junk(4096, 'x');
  testing_support::write_file(not_database, junk);
  auto opened = open_browser_database(not_database);
  ASSERT_FALSE(opened.ok());
  EXPECT_EQ(opened.message(), "file is not a database");
  EXPECT_EQ(testing_support::read_file(not_database), junk);

  // A parent that is a file gives the operating system's text.
  testing_support::write_file(dir / "plain", "x");
  // The parent folder cannot be made because "plain" is a regular file. The text carries the
  // system's error number, 20 on Linux.
  auto under_file = open_browser_database(dir / "plain/browser.sqlite");
  ASSERT_FALSE(under_file.ok());
  EXPECT_EQ(under_file.message(), "Not a directory (os error 20)");

  // A folder in place of the file: SQLite's cannot-open message with the path.
  std::filesystem::create_directory(dir / "folder.sqlite");
  auto folder = open_browser_database(dir / "folder.sqlite");
  ASSERT_FALSE(folder.ok());
  EXPECT_EQ(folder.message(), "unable to open database file: " + (dir / "folder.sqlite").string());

  // The byte 0xff cannot occur in UTF-8, so this name has no valid Unicode form.
  auto bad_unicode = open_browser_database(dir / "\xff.sqlite");
  ASSERT_FALSE(bad_unicode.ok());
  EXPECT_EQ(bad_unicode.message(), "The database path is not valid Unicode");
}

TEST(OpenBrowserDatabase, OpensUriFileNames) {
  TempDir dir;
  auto file = dir / "uri.sqlite";
  // Read as a plain path, this text would begin with a folder called "file:". The creation of
  // parent folders has to leave such names alone, which the last check confirms.
  auto opened = open_browser_database("file:" + file.string() + "?cache=private");
  ASSERT_TRUE(opened.ok()) << opened.message();
  EXPECT_TRUE(std::filesystem::exists(file));
  // No folder named after the URI's scheme appears in the working folder.
  EXPECT_FALSE(std::filesystem::exists("file:"));
}

TEST(OpenBrowserDatabase, ReadOnlyDatabaseReportsWritesAsErrors) {
  TempDir dir;
  auto path = dir / "browser.sqlite";
  {
    auto first = open_browser_database(path);
    ASSERT_TRUE(first.ok());
    ASSERT_TRUE(insert_history_visit(*first, "https://kept.example/", "Kept", 1).ok());
  }
  // Read-only the way SQLite sees a write-protected file (file modes do not
  // bind the superuser the tests may run as).
  auto opened = open_browser_database("file:" + path.string() + "?mode=ro");
  // Opening succeeds because the block above already made the file and its schema. The write then
  // fails as an ordinary error, and reading still works on the same connection.
  ASSERT_TRUE(opened.ok()) << opened.message();
  auto inserted = insert_history_visit(*opened, "https://a.example/", "A", 1);
  ASSERT_FALSE(inserted.ok());
  EXPECT_EQ(inserted.message(), "attempt to write a readonly database");
  auto entries = search_history_entries(*opened, std::nullopt, 10);
  ASSERT_TRUE(entries.ok()) << entries.message();
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].title, "Kept");
}

TEST(DatabasePath, EmptyVariableCountsAsUnset) {
  struct Case {
    const char* value;  // nullptr: unset
    std::string expected;
  } cases[] = {
      {nullptr, "/data/browser.sqlite"},
      {"", "/data/browser.sqlite"},
      {"/elsewhere/db.sqlite", "/elsewhere/db.sqlite"},
      {"relative/db.sqlite", "relative/db.sqlite"},
  };
  // An empty value must fall back to the default, just as an unset one does. A relative value is
  // taken as it is and not joined to the data folder.
  for (const Case& c : cases) {
    if (c.value == nullptr) {
      ::unsetenv("ZELO_DATABASE_PATH");
    } else {
      ::setenv("ZELO_DATABASE_PATH", c.value, 1);
    }
    EXPECT_EQ(browser_database_path("/data").string(), c.expected) << (c.value ? c.value : "(unset)");
  }
  ::unsetenv("ZELO_DATABASE_PATH");
}

TEST(UnixSeconds, ClockBefore1970GivesZero) {
  using std::chrono::system_clock;
  // 100 seconds before 1970 would be -100, but the result stops at 0.
  EXPECT_EQ(unix_seconds(system_clock::time_point(std::chrono::seconds(-100))), 0);
  // Part seconds are cut off, not rounded: 1999 ms gives 1.
  EXPECT_EQ(unix_seconds(system_clock::time_point(std::chrono::milliseconds(1999))), 1);
  EXPECT_EQ(unix_seconds(system_clock::time_point(std::chrono::seconds(1700000000))), 1700000000);
}

using TransactionTest = DatabaseTest;

TEST_F(TransactionTest, FailingStatementRollsBackEverything) {
  // Two good inserts come before one that breaks NOT NULL. The callback returns the error, which
  // makes the wrapper roll back, so the first two rows must be gone as well.
  auto outcome = run_in_transaction(db(), [&]() -> Result<void> {
    if (auto r = insert_history_visit(db(), "https://a.example/", "A", 1); !r) return r.error();
    if (auto r = insert_history_visit(db(), "https://b.example/", "B", 2); !r) return r.error();
    return db().execute("INSERT INTO metadata(key, value) VALUES ('k', NULL)");
  });
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message(), "NOT NULL constraint failed: metadata.value");
  // A transaction left open would make the next BEGIN on this connection fail.
  EXPECT_FALSE(db().in_transaction());
  auto entries = search_history_entries(db(), std::nullopt, 100);
  ASSERT_TRUE(entries.ok());
  EXPECT_TRUE(entries->empty());
}

TEST_F(TransactionTest, FullDiskLeavesStoredRowsAlone) {
  ASSERT_TRUE(insert_history_visit(db(), "https://kept.example/", "Kept", 1).ok());
  // A disk that is full from here on: the file may not grow any further.
  auto pages = Statement::prepare(db(), "PRAGMA page_count");
  ASSERT_TRUE(pages.ok());
  ASSERT_TRUE(*pages->step());
  // The limit is set to the present page count, so a write that needs a new page fails as on a
  // full disk.
  exec("PRAGMA max_page_count = " + std::to_string(*pages->integer(0)));
  // At 4096 bytes a page, one such title needs about 25 pages, far more than the small database
  // could have free.
  std::string big(100000, 'x');
  auto outcome = run_in_transaction(db(), [&]() -> Result<void> {
    for (int i = 0; i < 50; ++i) {
      if (auto r = insert_history_visit(db(), "https://big.example/", big, i); !r) return r.error();
    }
    return {};
  });
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.message(), "database or disk is full");
  auto entries = search_history_entries(db(), std::nullopt, 100);
  ASSERT_TRUE(entries.ok()) << entries.message();
  // The row stored before the limit must survive, and no part of the big rows may remain.
  ASSERT_EQ(entries->size(), 1u);
  EXPECT_EQ((*entries)[0].title, "Kept");
}

TEST(WithDatabase, EmptyOrPoisonedSlotIsUnavailable) {
  DatabaseSlot empty;
  // The callback would return 1. Getting an error instead shows that it does not decide the result
  // when the slot holds no connection.
  auto from_empty = with_database(empty, [](Connection&) -> Result<int> { return 1; });
  ASSERT_FALSE(from_empty.ok());
  EXPECT_EQ(from_empty.message(), "Browser database is unavailable");

  TempDir dir;
  auto opened = open_browser_database(dir / "b.sqlite");
  ASSERT_TRUE(opened.ok());
  DatabaseSlot slot(std::optional<Connection>(std::move(opened).value()));
  auto ok = with_database(slot, [](Connection&) -> Result<int> { return 7; });
  ASSERT_TRUE(ok.ok());
  EXPECT_EQ(*ok, 7);
  try {
    // The exception unwinds while the lock is held, which poisons the slot although its connection
    // worked a moment ago. Callers get the same message as for an empty slot.
    auto held = slot.lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  auto poisoned = with_database(slot, [](Connection&) -> Result<int> { return 1; });
  ASSERT_FALSE(poisoned.ok());
  EXPECT_EQ(poisoned.message(), "Browser database is unavailable");
}

}  // namespace
}  // namespace zelo::database

namespace zelo::database {
namespace {

TEST(OpenStoreAtStartup, MigratesTheLegacyFileOnceAndReadsTheCache) {
  ::unsetenv("ZELO_DATABASE_PATH");
  // The variable had to be cleared first: if set, it would win over this folder as the database's
  // place.
  TempDir dir;
  testing_support::write_file(
      dir / "history.json",
      R"({"version":1,"entries":[{"url":"https://a/","title":"A","visitedAt":2},{"url":"https://b/","title":"B","visitedAt":1}]})");
  {
    // The store is closed at the end of this block, so the second call acts like a new start of
    // the program. A comes first in the result, as its visit at 2 is later than B's at 1.
    auto store = open_store_at_startup(dir.path());
    ASSERT_TRUE(store.ok()) << store.message();
    ASSERT_EQ(store->history.size(), 2u);
    EXPECT_EQ(store->history[0].title, "A");
    EXPECT_TRUE(std::filesystem::exists(dir / "browser.sqlite"));
  }
  // The file is read again at every start but never imported twice.
  auto again = open_store_at_startup(dir.path());
  ASSERT_TRUE(again.ok());
  // The old file is still in the folder, so a second import would give four entries instead of
  // two.
  EXPECT_EQ(again->history.size(), 2u);
}

TEST(OpenStoreAtStartup, HonoursTheDatabaseVariableAndReportsBrokenFiles) {
  TempDir dir;
  ::setenv("ZELO_DATABASE_PATH", (dir / "elsewhere/db.sqlite").c_str(), 1);
  auto store = open_store_at_startup(dir / "data");
  ::unsetenv("ZELO_DATABASE_PATH");
  // The variable is unset before this check, so a failing ASSERT cannot leave it set for later
  // tests.
  ASSERT_TRUE(store.ok()) << store.message();
  EXPECT_TRUE(std::filesystem::exists(dir / "elsewhere/db.sqlite"));
  // With the variable set, the data folder is not needed for the database and must not even be
  // created.
  EXPECT_FALSE(std::filesystem::exists(dir / "data"));

  std::filesystem::create_directories(dir / "broken");
  testing_support::write_file(dir / "broken/browser.sqlite", std::string(2048, 'z'));
  auto broken = open_store_at_startup(dir / "broken");
  ASSERT_FALSE(broken.ok());
  EXPECT_EQ(broken.message(), "file is not a database");
  // The broken file must stay byte for byte as it was, not be replaced by a new, empty database.
  EXPECT_EQ(testing_support::read_file(dir / "broken/browser.sqlite"), std::string(2048, 'z'));
}

}  // namespace
}  // namespace zelo::database

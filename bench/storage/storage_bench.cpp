// The storage paths the user waits for, each timed turn by turn against a
// baseline doing the same work in the same process on the same data:
// - listing the newest 10,000 of 100,000 visits (the start-up path) and
//   searching them, against stepping the same statement through SQLite's C
//   API and reading every column (`x_step_rows`): what remains is the cost
//   of building the records;
// - importing a file of 10,000 bookmarks, against reading the file and
//   inserting the same rows with prepared statements in one transaction into
//   the same schema (`x_raw_inserts`);
// - saving a session of 500 tabs, against writing, flushing and renaming the
//   same bytes with bare system calls (`x_bare_write`).
// A counter is the total time of the work divided by the baseline's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "browser_state/database/connection.h"
#include "browser_state/database/history_store.h"
#include "browser_state/database/netscape_bookmarks.h"
#include "browser_state/browser_state.h"
#include "files/file_io.h"
#include "session/session_file.h"
#include "turn_by_turn.h"

namespace {

using namespace zelo;

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelo-storage-bench-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so `pattern` holds the real path afterwards.
  // Without a folder there is nothing to measure, hence the abort.
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

// Owns a fresh folder for as long as it lives. Declare it before the databases kept in it:
// destruction runs in reverse order, so they are closed before the folder is removed. The removal
// takes an error code because a destructor must not throw.
struct TempDir {
  std::filesystem::path path = make_temp_dir();
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

// ---- listing and searching 100,000 visits

// The statement of the history list and search, word for word.
constexpr const char* kHistorySql =
    "SELECT h.id, h.url, h.title, h.visited_at, f.data_url\n"
    "                 FROM history_visits h LEFT JOIN favicons f ON f.page_url = h.url\n"
    "                 WHERE (?1 IS NULL OR h.title LIKE ?1 ESCAPE '\\' COLLATE NOCASE OR h.url LIKE ?1 ESCAPE '\\' COLLATE NOCASE)\n"
    "                 ORDER BY h.id DESC LIMIT ?2";

// 100,000 visits of 5,000 sites; every tenth site has a stored icon.
struct HistoryDatabase {
  TempDir dir;
  std::optional<database::Connection> connection;

  HistoryDatabase() {
    auto opened = database::open_browser_database(dir.path / "browser.sqlite");
    if (!opened) std::abort();
    connection = std::move(opened).value();
    database::Connection& db = *connection;
    const std::string icon = "data:image/png;base64," + std::string(600, 'A');
    // One transaction for the whole filling, so that SQLite does not commit each of the 100,000
    // visits on its own.
    auto filled = database::run_in_transaction(db, [&]() -> Result<void> {
      // A URL comes back every 20,000 visits, because 5,000 divides 20,000: visits 5,007 and
      // 25,007 both give site 7, article 5007. That makes 20,000 different URLs with five visits
      // each, while the titles all differ.
      for (int i = 0; i < 100'000; ++i) {
        auto visit = database::insert_history_visit(
            db, "https://site-" + std::to_string(i % 5000) + ".example/articles/" + std::to_string(i % 20'000),
            "Article " + std::to_string(i) + " about caf\xC3\xA9s and gardens", 1'700'000'000 + i);
        if (!visit) return visit.error();
      }
      auto favicon = database::Statement::prepare(
          db, "INSERT OR REPLACE INTO favicons(page_url, icon_url, mime_type, data_url, updated_at) "
              "VALUES (?1, ?2, 'image/png', ?3, 0)");
      if (!favicon) return favicon.error();
      // Goes once through the 20,000 different URLs and gives every tenth an icon, 2,000 rows in
      // all. The page URL is built exactly as for the visits, since the join compares the whole
      // text; one visit in ten therefore comes back with an icon.
      for (int i = 0; i < 20'000; i += 10) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset.
        favicon->reset();
        favicon->bind_text(1, "https://site-" + std::to_string(i % 5000) + ".example/articles/" + std::to_string(i))
            .bind_text(2, "https://site-" + std::to_string(i % 5000) + ".example/favicon.ico")
            .bind_text(3, icon);
        if (auto done = favicon->run(); !done) return done;
      }
      return {};
    });
    if (!filled) std::abort();
  }
};

// Steps `kHistorySql` with the given LIKE pattern (none: every visit) and
// reads every column of every row as the store does, without building
// anything: the rows' count, or -1 on failure.
std::int64_t step_history_rows(sqlite3* db, const std::optional<std::string>& pattern) {
  sqlite3_stmt* statement = nullptr;
  if (sqlite3_prepare_v2(db, kHistorySql, -1, &statement, nullptr) != SQLITE_OK) return -1;
  if (pattern) {
    sqlite3_bind_text64(statement, 1, pattern->data(), pattern->size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  } else {
    // A null pattern makes `?1 IS NULL` true for every row, which turns the search into the plain
    // list.
    sqlite3_bind_null(statement, 1);
  }
  // The same limit as the store's call in `history_against_stepping`, so both sides read equally
  // many rows.
  sqlite3_bind_int64(statement, 2, database::kHistoryListLimit);
  std::int64_t rows = 0;
  // Sums up something from each column, so that the reads have a result the compiler must keep.
  std::uint64_t touched = 0;
  int code;
  while ((code = sqlite3_step(statement)) == SQLITE_ROW) {
    touched += static_cast<std::uint64_t>(sqlite3_column_int64(statement, 0));
    for (int column : {1, 2, 4}) {
      // The text is asked for before its length, so that the length is that of the UTF-8 form. A
      // visit without an icon has a null in column 4: no text and a length of 0.
      const unsigned char* text = sqlite3_column_text(statement, column);
      touched += static_cast<std::uint64_t>(sqlite3_column_bytes(statement, column));
      if (text != nullptr) touched += text[0];
    }
    touched += static_cast<std::uint64_t>(sqlite3_column_int64(statement, 3));
    ++rows;
  }
  sqlite3_finalize(statement);
  benchmark::DoNotOptimize(touched);
  // The loop also ends on an error, so only SQLITE_DONE means that the rows were read to the end.
  return code == SQLITE_DONE ? rows : -1;
}

void history_against_stepping(benchmark::State& state, const std::optional<std::string>& query) {
  // Static, so the 100,000 visits are written once, on the first call and outside the timed work,
  // and then shared by the list, both searches and their repetitions.
  static HistoryDatabase history;
  database::Connection& db = *history.connection;
  // The baseline gets its finished pattern from here, outside its timed work; the store is handed
  // the plain query.
  const std::optional<std::string> pattern =
      query ? std::optional<std::string>(database::history_search_pattern(*query)) : std::nullopt;
  std::size_t listed = 0;
  std::int64_t stepped = 0;
  // Both callbacks answer false on failure and leave their row count in `listed` and `stepped` for
  // the check below, which sees the counts of the last turn.
  bench::time_turn_by_turn(
      state, "x_step_rows",
      [&] {
        auto entries = database::search_history_entries(db, query, database::kHistoryListLimit);
        if (!entries) return false;
        listed = entries->size();
        benchmark::DoNotOptimize(entries);
        return true;
      },
      [&] { return (stepped = step_history_rows(db.handle(), pattern)) >= 0; });
  // Only the numbers of rows are compared, not their contents. A difference means the two sides
  // did unequal work and the ratio would say nothing, for example after the store's statement
  // changed and `kHistorySql` did not.
  if (static_cast<std::int64_t>(listed) != stepped) state.SkipWithError("the two read different rows");
  state.counters["rows"] = static_cast<double>(listed);
}

void BM_ListNewestVisits(benchmark::State& state) { history_against_stepping(state, std::nullopt); }
// With manual time the library reports the time it is given instead of timing the whole iteration,
// which holds the baseline's turn as well.
BENCHMARK(BM_ListNewestVisits)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

// A query that 1,111 visits match, and one that every visit matches (the
// newest 10,000 are answered).
void BM_SearchHistory(benchmark::State& state, const char* query) { history_against_stepping(state, query); }
// The titles that match are those whose number starts with 12: 12 itself, 120 to 129, 1200 to 1299
// and 12000 to 12999, so 1 + 10 + 100 + 1,000 = 1,111. The URLs add none, as they have "articles/"
// before the number. The limit is not reached, so the search has to look at all the visits.
BENCHMARK_CAPTURE(BM_SearchHistory, FewMatch, "article 12")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);
// The word stands in every title, so here the limit decides how many rows come back.
BENCHMARK_CAPTURE(BM_SearchHistory, AllMatch, "gardens")
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

// ---- importing 10,000 bookmarks

constexpr int kFolders = 100;
constexpr int kBookmarksPerFolder = 100;
constexpr std::string_view kIcon = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ";

// Used for the file and for the raw rows, so both sides store the same URLs. Each pair of folder
// and item gives a different one, so the 10,000 icon rows never replace each other within a turn.
// The ampersand gives the importer an entity to decode.
std::string bookmark_url(int folder, int i) {
  return "https://shop-" + std::to_string(folder) + ".example/item?id=" + std::to_string(i) + "&ref=import";
}

std::string bookmark_file() {
  std::string text =
      "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; "
      "charset=UTF-8\">\n<TITLE>Bookmarks</TITLE>\n<H1>Bookmarks</H1>\n<DL><p>\n";
  for (int folder = 0; folder < kFolders; ++folder) {
    text += "    <DT><H3 ADD_DATE=\"1700000000\">Folder " + std::to_string(folder) + "</H3>\n    <DL><p>\n";
    for (int i = 0; i < kBookmarksPerFolder; ++i) {
      std::string url = bookmark_url(folder, i);
      std::string escaped;
      // Only the ampersand needs escaping, as these URLs hold no quotes or angle brackets. The raw
      // side binds the unescaped URL and title.
      for (char c : url) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
      text += "        <DT><A HREF=\"" + escaped + "\" ADD_DATE=\"1700000000\" ICON=\"" + std::string(kIcon) +
              "\">Item " + std::to_string(i) + " &amp; more</A>\n";
    }
    text += "    </DL><p>\n";
  }
  return text + "</DL><p>\n";
}

// The rows the import stores, inserted raw: the file is read, then one
// transaction of prepared inserts (the icons, the folders, the bookmarks).
bool insert_rows_raw(sqlite3* db, const std::filesystem::path& file) {
  auto text = files::read_whole_file(file);
  if (!text) return false;
  // The text is not parsed here; it is read so that the baseline pays for the file too, and this
  // keeps the read from being dropped.
  benchmark::DoNotOptimize(text->data());
  sqlite3_stmt* icon = nullptr;
  sqlite3_stmt* folder_row = nullptr;
  sqlite3_stmt* bookmark_row = nullptr;
  // The chain stops at the first failure and leaves the later statements null. SQLite's reset and
  // finalize accept null, so the code below needs no separate way out.
  bool ok = sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "INSERT OR REPLACE INTO favicons(page_url, icon_url, mime_type, data_url, updated_at) "
                               "VALUES (?1, ?2, ?3, ?4, ?5)",
                               -1, &icon, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "INSERT INTO bookmarks(id, parent_id, position, kind, title) "
                               "VALUES (?1, ?2, ?3, 'folder', ?4)",
                               -1, &folder_row, nullptr) == SQLITE_OK &&
            sqlite3_prepare_v2(db,
                               "INSERT INTO bookmarks(id, parent_id, position, kind, title, url, description) "
                               "VALUES (?1, ?2, ?3, 'bookmark', ?4, ?5, NULL)",
                               -1, &bookmark_row, nullptr) == SQLITE_OK;
  // After a failure nothing more is stepped, but the reset still runs, so the statement can be
  // bound again for the next row.
  auto run = [&](sqlite3_stmt* statement) {
    ok = ok && sqlite3_step(statement) == SQLITE_DONE;
    sqlite3_reset(statement);
  };
  auto bind = [](sqlite3_stmt* statement, int index, const std::string& value) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes at once. Most callers pass a temporary string
    // that is gone before the statement is stepped.
    sqlite3_bind_text64(statement, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  };
  const std::string icon_text(kIcon);
  for (int folder = 0; ok && folder < kFolders; ++folder) {
    for (int i = 0; i < kBookmarksPerFolder; ++i) {
      bind(icon, 1, bookmark_url(folder, i));
      bind(icon, 2, icon_text);
      sqlite3_bind_text(icon, 3, "image/png", -1, SQLITE_STATIC);
      bind(icon, 4, icon_text);
      sqlite3_bind_int64(icon, 5, 1'700'000'000);
      run(icon);
    }
  }
  // The top folder has no parent. It goes in before the 100 folders that name it, and each folder
  // before its own bookmarks, which gives 1 + 100 + 10,000 = 10,101 rows.
  bind(folder_row, 1, "imported");
  sqlite3_bind_null(folder_row, 2);
  sqlite3_bind_int64(folder_row, 3, 0);
  bind(folder_row, 4, "Imported Bookmarks");
  run(folder_row);
  for (int folder = 0; ok && folder < kFolders; ++folder) {
    const std::string folder_id = "folder-" + std::to_string(folder);
    bind(folder_row, 1, folder_id);
    bind(folder_row, 2, "imported");
    sqlite3_bind_int64(folder_row, 3, folder);
    bind(folder_row, 4, "Folder " + std::to_string(folder));
    run(folder_row);
    for (int i = 0; i < kBookmarksPerFolder; ++i) {
      bind(bookmark_row, 1, "bookmark-" + std::to_string(folder) + "-" + std::to_string(i));
      bind(bookmark_row, 2, folder_id);
      sqlite3_bind_int64(bookmark_row, 3, i);
      bind(bookmark_row, 4, "Item " + std::to_string(i) + " & more");
      bind(bookmark_row, 5, bookmark_url(folder, i));
      run(bookmark_row);
    }
  }
  sqlite3_finalize(icon);
  sqlite3_finalize(folder_row);
  sqlite3_finalize(bookmark_row);
  ok = ok && sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  // Leaves the connection without an open transaction for the next turn. If BEGIN itself failed,
  // this fails too, and its result is ignored.
  if (!ok) (void)sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  return ok;
}

// Run at the start of each turn on both sides, so its cost is in both times. The raw side uses the
// same ids every turn, so the rows of the turn before have to go first.
bool empty_tables(database::Connection& db) {
  return db.execute("DELETE FROM bookmarks").ok() && db.execute("DELETE FROM favicons").ok();
}

void BM_Import10kBookmarks(benchmark::State& state) {
  TempDir dir;
  const auto file = dir.path / "bookmarks.html";
  const std::string text = bookmark_file();
  // The stream is a temporary, closed at the end of this statement, so the whole file is written
  // before anyone reads it.
  std::ofstream(file, std::ios::binary) << text;
  // Each side has a database of its own, opened by the same function for the same schema, so
  // neither sees the other's rows.
  auto ours = database::open_browser_database(dir.path / "ours.sqlite");
  auto raw = database::open_browser_database(dir.path / "raw.sqlite");
  if (!ours || !raw) return state.SkipWithError("no database");
  bench::time_turn_by_turn(
      state, "x_raw_inserts",
      [&] {
        // The command's work: the file read, checked and imported.
        auto read = files::read_whole_file(file);
        if (!read || !empty_tables(*ours)) return false;
        auto tree = database::import_bookmarks_netscape(*ours, *read);
        benchmark::DoNotOptimize(tree);
        return tree.ok();
      },
      [&] { return empty_tables(*raw) && insert_rows_raw(raw->handle(), file); },
      "the import failed");
  state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_Import10kBookmarks)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

// ---- saving a session of 500 tabs

bool bare_write(const std::filesystem::path& target, const std::filesystem::path& temporary,
                const std::string& bytes) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // A short write counts as a failure and is not continued. The fsync comes before the rename, so
  // the new name does not appear before its bytes have been flushed.
  bool ok = ::write(fd, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size()) && ::fsync(fd) == 0;
  ::close(fd);
  // The rename replaces the target in one step, which needs both paths on one file system. After a
  // failure the temporary file stays, and the next call truncates it.
  return ok && ::rename(temporary.c_str(), target.c_str()) == 0;
}

void BM_SaveSession500Tabs(benchmark::State& state) {
  TempDir dir;
  auto browser = browser::BrowserState::create();
  **browser.session_path->lock() = dir.path / "session.json";
  {
    // The lock lives only inside these braces, so it is released before the save is called on the
    // same state.
    auto tabs = browser.tabs->lock();
    for (int i = 0; i < 500; ++i) {
      records::BrowserTab tab;
      tab.id = "tab-" + std::to_string(i + 1);
      // Two windows of 250 tabs each; tabs 0 and 250, the first of each window, are the active
      // ones.
      tab.window_label = i < 250 ? "main" : "browser-window-2";
      tab.url = "https://news-" + std::to_string(i) + ".example/2024/story?id=" + std::to_string(i * 31);
      // The dash outside ASCII and the quotes, which JSON must escape, give the writer more than
      // plain copying to do.
      tab.title = "Story " + std::to_string(i) + " \xE2\x80\x94 \"quoted\" headline";
      // The zoom runs through 1.0, 1.25, 1.5 and 1.75.
      tab.zoom = 1.0 + 0.25 * (i % 4);
      tab.active = i == 0 || i == 250;
      // Marks tabs 49, 99 and so on up to 499, ten in all.
      tab.is_private = i % 50 == 49;
      (*tabs)->push_back(std::move(tab));
    }
  }
  // An untimed first save makes the file whose bytes the baseline then writes, so both sides write
  // the same content.
  if (auto saved = session::save_session_now(browser); !saved) return state.SkipWithError(saved.message().c_str());
  auto bytes = files::read_whole_file(dir.path / "session.json");
  if (!bytes) return state.SkipWithError(bytes.message().c_str());
  // The baseline writes to names of its own, so it leaves the saved session file alone.
  bench::time_turn_by_turn(
      state, "x_bare_write", [&] { return session::save_session_now(browser).ok(); },
      [&] { return bare_write(dir.path / "bare.json", dir.path / "bare.json.tmp", *bytes); },
      "the save failed");
  state.counters["kilobytes"] = static_cast<double>(bytes->size()) / 1e3;
}
BENCHMARK(BM_SaveSession500Tabs)->Unit(benchmark::kMillisecond)->UseManualTime()->Repetitions(5);

}  // namespace

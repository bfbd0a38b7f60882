// The storage paths the user waits for, each against a baseline measured in
// the same run:
// - searching 100,000 visits, against the sqlite3 shell running the same
//   statement with the same parameters on the same file (`x_sqlite3_shell`);
// - importing a file of 10,000 bookmarks, against the sqlite3 shell
//   inserting the same rows in one transaction (`x_sqlite3_shell_inserts`);
// - saving a session of 500 tabs, against writing, flushing and renaming the
//   same bytes with bare system calls (`x_bare_write`).
// A counter is this program's time divided by the baseline's.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "browser/database/connection.h"
#include "browser/database/history_store.h"
#include "browser/database/netscape_bookmarks.h"
#include "browser/tabs/browser_state.h"
#include "records/session_json.h"
#include "session/session_file.h"

namespace {

using namespace zelo;
using Clock = std::chrono::steady_clock;

std::filesystem::path make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "zelo-storage-bench-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) std::abort();
  return pattern;
}

struct TempDir {
  std::filesystem::path path = make_temp_dir();
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
};

std::string sql_quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) {
    quoted += c;
    if (c == '\'') quoted += '\'';
  }
  return quoted + "'";
}

// Seconds the sqlite3 shell spends running the statements of `script` on
// `database` as its own timer reports them (".timer on": the statements'
// run time, without the shell's start-up), the best of `rounds` runs; a
// negative number when the shell is missing or fails.
double time_sqlite3_shell(const std::filesystem::path& database, const std::filesystem::path& script,
                          int rounds = 5) {
  std::string command = "sqlite3 -batch -cmd '.timer on' '" + database.string() + "' < '" + script.string() +
                        "' 2>&1 | grep '^Run Time: real'";
  double best = -1.0;
  for (int round = 0; round < rounds; ++round) {
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return -1.0;
    double total = 0;
    bool any = false;
    char line[256];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
      double seconds = 0;
      if (std::sscanf(line, "Run Time: real %lf", &seconds) == 1) {
        total += seconds;
        any = true;
      }
    }
    if (::pclose(pipe) != 0 || !any) return -1.0;
    if (best < 0 || total < best) best = total;
  }
  return best;
}

// ---- search_history over 100,000 visits

constexpr std::string_view kSearchSql =
    "SELECT h.id, h.url, h.title, h.visited_at, f.data_url\n"
    "                 FROM history_visits h LEFT JOIN favicons f ON f.page_url = h.url\n"
    "                 WHERE (?1 IS NULL OR h.title LIKE ?1 ESCAPE '\\' COLLATE NOCASE OR h.url LIKE ?1 ESCAPE '\\' COLLATE NOCASE)\n"
    "                 ORDER BY h.id DESC LIMIT ?2;\n";

void BM_SearchHistory100kVisits(benchmark::State& state) {
  TempDir dir;
  auto path = dir.path / "browser.sqlite";
  auto opened = database::open_browser_database(path);
  if (!opened) return state.SkipWithError(opened.message().c_str());
  database::Connection& db = *opened;
  auto filled = database::run_in_transaction(db, [&]() -> Result<void> {
    for (int i = 0; i < 100'000; ++i) {
      auto visit = database::insert_history_visit(
          db, "https://site-" + std::to_string(i % 5000) + ".example/articles/" + std::to_string(i),
          "Article " + std::to_string(i) + " about caf\xC3\xA9s and gardens", 1'700'000'000 + i);
      if (!visit) return visit.error();
    }
    return {};
  });
  if (!filled) return state.SkipWithError(filled.message().c_str());
  const std::string query = "article 12";
  const std::string pattern = database::history_search_pattern(query);

  auto script = dir.path / "search.sql";
  std::ofstream(script) << ".parameter set ?1 " << sql_quote(pattern) << "\n.parameter set ?2 10000\n" << kSearchSql;
  double shell = time_sqlite3_shell(path, script);

  std::size_t found = 0;
  auto start = Clock::now();
  for (auto _ : state) {
    auto entries = database::search_history_entries(db, query, database::kHistoryListLimit);
    if (!entries) return state.SkipWithError(entries.message().c_str());
    found = entries->size();
    benchmark::DoNotOptimize(entries);
  }
  double ours = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
  state.counters["matches"] = static_cast<double>(found);
  if (shell > 0) state.counters["x_sqlite3_shell"] = ours / shell;
}
BENCHMARK(BM_SearchHistory100kVisits)->Unit(benchmark::kMillisecond);

// ---- importing 10,000 bookmarks

constexpr int kFolders = 100;
constexpr int kBookmarksPerFolder = 100;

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
      for (char c : url) escaped += c == '&' ? std::string("&amp;") : std::string(1, c);
      text += "        <DT><A HREF=\"" + escaped + "\" ADD_DATE=\"1700000000\" ICON=\"data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ\">Item " +
              std::to_string(i) + " &amp; more</A>\n";
    }
    text += "    </DL><p>\n";
  }
  return text + "</DL><p>\n";
}

// The same rows as plain INSERT statements in one transaction.
std::string equivalent_inserts() {
  std::string sql = "PRAGMA foreign_keys = ON;\nBEGIN;\n";
  const std::string icon = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAABAAAAAQ";
  sql += "INSERT INTO bookmarks(id, parent_id, position, kind, title) VALUES ('root', NULL, 0, 'folder', 'Imported Bookmarks');\n";
  for (int folder = 0; folder < kFolders; ++folder) {
    std::string folder_id = "'f" + std::to_string(folder) + "'";
    sql += "INSERT INTO bookmarks(id, parent_id, position, kind, title) VALUES (" + folder_id + ", 'root', " +
           std::to_string(folder) + ", 'folder', 'Folder " + std::to_string(folder) + "');\n";
    for (int i = 0; i < kBookmarksPerFolder; ++i) {
      std::string url = sql_quote(bookmark_url(folder, i));
      sql += "INSERT OR REPLACE INTO favicons(page_url, icon_url, mime_type, data_url, updated_at) VALUES (" + url +
             ", '" + icon + "', 'image/png', '" + icon + "', 0);\n";
      sql += "INSERT INTO bookmarks(id, parent_id, position, kind, title, url, description) VALUES ('b" +
             std::to_string(folder) + "-" + std::to_string(i) + "', " + folder_id + ", " + std::to_string(i) +
             ", 'bookmark', 'Item " + std::to_string(i) + " & more', " + url + ", NULL);\n";
    }
  }
  return sql + "COMMIT;\n";
}

void BM_Import10kBookmarks(benchmark::State& state) {
  TempDir dir;
  const std::string text = bookmark_file();

  auto baseline_path = dir.path / "baseline.sqlite";
  { auto fresh = database::open_browser_database(baseline_path); }
  auto script = dir.path / "inserts.sql";
  std::ofstream(script) << equivalent_inserts();
  double shell = time_sqlite3_shell(baseline_path, script, 1);

  auto opened = database::open_browser_database(dir.path / "browser.sqlite");
  if (!opened) return state.SkipWithError(opened.message().c_str());
  database::Connection& db = *opened;
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    (void)db.execute("DELETE FROM bookmarks");
    (void)db.execute("DELETE FROM favicons");
    state.ResumeTiming();
    auto start = Clock::now();
    auto tree = database::import_bookmarks_netscape(db, text);
    total += std::chrono::duration<double>(Clock::now() - start).count();
    if (!tree) return state.SkipWithError(tree.message().c_str());
    benchmark::DoNotOptimize(tree);
  }
  double ours = total / static_cast<double>(state.iterations());
  state.counters["megabytes"] = static_cast<double>(text.size()) / 1e6;
  if (shell > 0) state.counters["x_sqlite3_shell_inserts"] = ours / shell;
}
BENCHMARK(BM_Import10kBookmarks)->Unit(benchmark::kMillisecond);

// ---- saving a session of 500 tabs

void bare_write(const std::filesystem::path& target, const std::filesystem::path& temporary,
                const std::string& bytes) {
  int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  if (::write(fd, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) std::abort();
  ::fsync(fd);
  ::close(fd);
  if (::rename(temporary.c_str(), target.c_str()) != 0) std::abort();
}

void BM_SaveSession500Tabs(benchmark::State& state) {
  TempDir dir;
  auto browser = browser::BrowserState::create();
  **browser.session_path->lock() = dir.path / "session.json";
  {
    auto tabs = browser.tabs->lock();
    for (int i = 0; i < 500; ++i) {
      records::BrowserTab tab;
      tab.id = "tab-" + std::to_string(i + 1);
      tab.window_label = i < 250 ? "main" : "browser-window-2";
      tab.url = "https://news-" + std::to_string(i) + ".example/2024/story?id=" + std::to_string(i * 31);
      tab.title = "Story " + std::to_string(i) + " \xE2\x80\x94 \"quoted\" headline";
      tab.zoom = 1.0 + 0.25 * (i % 4);
      tab.active = i == 0 || i == 250;
      tab.is_private = i % 50 == 49;
      (*tabs)->push_back(std::move(tab));
    }
  }
  if (auto saved = session::save_session(browser); !saved) return state.SkipWithError(saved.message().c_str());
  std::string bytes;
  {
    std::ifstream in(dir.path / "session.json", std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), {});
  }
  constexpr int kBareRounds = 20;
  auto bare_start = Clock::now();
  for (int i = 0; i < kBareRounds; ++i) bare_write(dir.path / "bare.json", dir.path / "bare.json.tmp", bytes);
  double bare = std::chrono::duration<double>(Clock::now() - bare_start).count() / kBareRounds;

  auto start = Clock::now();
  for (auto _ : state) {
    auto saved = session::save_session(browser);
    if (!saved) return state.SkipWithError(saved.message().c_str());
  }
  double ours = std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(state.iterations());
  state.counters["kilobytes"] = static_cast<double>(bytes.size()) / 1e3;
  state.counters["x_bare_write"] = ours / bare;
}
BENCHMARK(BM_SaveSession500Tabs)->Unit(benchmark::kMillisecond);

}  // namespace

// Refilling the Bookmarks and History menus from a database of 10,000
// bookmarks (in folders of 100) and 10,000 visits, against the same refill
// from an empty database in the same run. The counter `x_empty` is the time
// of one full refill divided by the time of one empty refill.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "browser/database/bookmark_store.h"
#include "browser/database/history_store.h"
#include "browser/state/browser_state.h"
#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "shell/testing/in_memory_shell.h"

namespace {

using zelo::browser::BrowserState;

struct Browser {
  std::filesystem::path folder;
  zelo::shell::testing::InMemoryShell shell;
  BrowserState state = BrowserState::create();

  explicit Browser(bool filled) {
    std::string pattern = (std::filesystem::temp_directory_path() / "zelo-menu-bench-XXXXXX").string();
    folder = ::mkdtemp(pattern.data());
    auto opened = zelo::database::open_browser_database(folder / "browser.sqlite");
    if (!opened) std::abort();
    **state.database->lock() = std::move(opened).value();
    if (!zelo::menu::install_menu_bar(shell)) std::abort();
    if (filled) fill();
  }
  ~Browser() { std::filesystem::remove_all(folder); }

  void fill() {
    auto held = state.database->lock();
    zelo::database::Connection& connection = ***held;
    std::vector<zelo::records::BookmarkNode> tree;
    for (int f = 0; f < 100; ++f) {
      zelo::records::BookmarkFolder folder_node{"f" + std::to_string(f), "Folder " + std::to_string(f), {}};
      for (int b = 0; b < 100; ++b) {
        zelo::records::Bookmark bookmark;
        bookmark.id = "b" + std::to_string(f * 100 + b);
        bookmark.title = "Bookmark " + std::to_string(f * 100 + b);
        bookmark.url = "https://site-" + std::to_string(b) + ".example/page/" + std::to_string(f);
        folder_node.children.push_back(std::move(bookmark));
      }
      tree.push_back(std::move(folder_node));
    }
    if (!zelo::database::replace_bookmark_tree(connection, tree)) std::abort();
    (void)connection.execute("BEGIN");
    for (int v = 0; v < 10000; ++v) {
      if (!zelo::database::insert_history_visit(connection, "https://visit-" + std::to_string(v) + ".example/",
                                                "Visit " + std::to_string(v), v)) {
        std::abort();
      }
    }
    (void)connection.execute("COMMIT");
  }

  void rebuild() {
    if (!zelo::menu::rebuild_bookmark_history_menus(shell, state)) std::abort();
  }
};

double seconds_per_rebuild(Browser& browser, int rounds) {
  auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < rounds; ++i) browser.rebuild();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() / rounds;
}

void BM_RebuildEmpty(benchmark::State& state) {
  Browser browser(false);
  for (auto _ : state) browser.rebuild();
}
BENCHMARK(BM_RebuildEmpty)->Unit(benchmark::kMicrosecond);

void BM_Rebuild10000Bookmarks10000Visits(benchmark::State& state) {
  Browser empty(false);
  Browser full(true);
  const double baseline = seconds_per_rebuild(empty, 50);
  auto start = std::chrono::steady_clock::now();
  for (auto _ : state) full.rebuild();
  const double rebuild = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  state.counters["x_empty"] = rebuild / baseline;
}
BENCHMARK(BM_Rebuild10000Bookmarks10000Visits)->Unit(benchmark::kMillisecond);

}  // namespace

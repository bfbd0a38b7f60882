// Refilling the History menu of the real menu bar, shown in a window, after
// a visit (its ten pages move down by one) while the Bookmarks menu holds
// 10,000 bookmarks in 100 folders, against a bare GTK menu bar in a window of
// its own whose History menu has the same items and gets the same change by
// hand (its section of pages emptied and filled again). The two take turns in
// one run, turn about, each after the main loop has drawn what the other did. Needs a
// display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/menu/zelo_menu_bench
//
// Counters:
//   x_bare             time of the History refills / time of the bare ones
//   bookmarks_fill_ms  the one filling of the Bookmarks menu with 10,000

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <chrono>
#include <string>
#include <vector>

#include "gtk_bench_run.h"
#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "records/bookmark.h"
#include "records/history.h"

namespace {

using namespace zelo;
using Clock = std::chrono::steady_clock;

std::vector<records::BookmarkNode> bookmark_tree() {
  std::vector<records::BookmarkNode> tree;
  for (int f = 0; f < 100; ++f) {
    records::BookmarkFolder folder{"f" + std::to_string(f), "Folder " + std::to_string(f), {}};
    for (int b = 0; b < 100; ++b) {
      records::Bookmark bookmark;
      bookmark.id = "b" + std::to_string(f * 100 + b);
      bookmark.title = "Bookmark " + std::to_string(f * 100 + b);
      bookmark.url = "https://site-" + std::to_string(b) + ".example/page/" + std::to_string(f);
      folder.children.push_back(std::move(bookmark));
    }
    tree.push_back(std::move(folder));
  }
  return tree;
}

// The history list after visit `newest`: visits `newest` down to 1.
std::vector<records::HistoryEntry> history_after(int newest) {
  std::vector<records::HistoryEntry> entries;
  for (int n = newest; n > 0 && n > newest - 20; --n) {
    records::HistoryEntry entry;
    entry.id = std::to_string(n);
    entry.url = "https://visit-" + std::to_string(n) + ".example/";
    entry.title = "Visit " + std::to_string(n);
    entries.push_back(std::move(entry));
  }
  return entries;
}

// A plain GTK program's History menu in a menu bar of its own window.
class BareMenuBar {
 public:
  BareMenuBar() : bar_(g_menu_new()), pages_(g_menu_new()), actions_(g_simple_action_group_new()) {
    GMenu* history = g_menu_new();
    GMenu* fixed = g_menu_new();
    g_menu_append(fixed, "Show All History", "bare.show-all");
    g_menu_append(fixed, "Clear History\u2026", "bare.clear");
    g_menu_append_section(history, nullptr, G_MENU_MODEL(fixed));
    g_menu_append_section(history, nullptr, G_MENU_MODEL(pages_));
    g_menu_append_submenu(bar_, "History", G_MENU_MODEL(history));
    g_object_unref(fixed);
    g_object_unref(history);
    for (const char* name : {"show-all", "clear"}) add_action(name);
    window_ = gtk_window_new();
    gtk_window_set_default_size(GTK_WINDOW(window_), 400, 300);
    gtk_widget_insert_action_group(window_, "bare", G_ACTION_GROUP(actions_));
    gtk_window_set_child(GTK_WINDOW(window_), gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(bar_)));
    gtk_window_present(GTK_WINDOW(window_));
  }
  ~BareMenuBar() {
    gtk_window_destroy(GTK_WINDOW(window_));
    g_object_unref(actions_);
    g_object_unref(pages_);
    g_object_unref(bar_);
  }

  // The ten pages of `entries` in place of the shown ones, each with an
  // action of its own.
  void show(const std::vector<records::HistoryEntry>& entries) {
    g_menu_remove_all(pages_);
    for (std::size_t i = 0; i < entries.size() && i < 10; ++i) {
      const std::string name = "page-" + entries[i].id;
      if (g_action_map_lookup_action(G_ACTION_MAP(actions_), name.c_str()) == nullptr) add_action(name);
      g_menu_append(pages_, entries[i].title.c_str(), ("bare." + name).c_str());
    }
  }

 private:
  void add_action(const std::string& name) {
    GSimpleAction* action = g_simple_action_new(name.c_str(), nullptr);
    g_action_map_add_action(G_ACTION_MAP(actions_), G_ACTION(action));
    g_object_unref(action);
  }

  GMenu* bar_;
  GMenu* pages_;
  GSimpleActionGroup* actions_;
  GtkWidget* window_;
};

// Lets the main loop draw and settle for a moment.
void let_main_loop_run() {
  const auto until = Clock::now() + std::chrono::milliseconds(20);
  while (Clock::now() < until) g_main_context_iteration(nullptr, FALSE);
}

void HistoryRefillBesideTenThousandBookmarks(benchmark::State& run) {
  bench::GtkBenchRun bench_run(run, "io.zelobrowser.MenuBench");
  if (!bench_run.ready()) return;
  shell::gtk::GtkShell shell;
  std::string failure;
  bench_run.run(shell, [&]() -> Result<void> {
    auto window = std::static_pointer_cast<shell::gtk::GtkWindowImpl>(shell.window("main"));
    auto ui = std::static_pointer_cast<shell::gtk::GtkWebviewImpl>(shell.webview("main"));
    if (!window || !ui) return Error("no window");
    bench::wait_until_loaded(*ui);
    while (!gtk_widget_get_mapped(GTK_WIDGET(window->native()))) g_main_context_iteration(nullptr, TRUE);
    if (auto installed = menu::install_menu_bar(shell); !installed) return installed;

    const auto fill_start = Clock::now();
    if (auto filled = menu::refill_bookmarks_menu(shell, bookmark_tree()); !filled) return filled;
    run.counters["bookmarks_fill_ms"] =
        std::chrono::duration<double, std::milli>(Clock::now() - fill_start).count();

    BareMenuBar bare;
    int newest = 10;
    if (auto first = menu::refill_history_menu(shell, history_after(newest)); !first) return first;
    bare.show(history_after(newest));
    let_main_loop_run();

    Clock::duration refill_time{};
    Clock::duration bare_time{};
    for (auto _ : run) {
      const std::vector<records::HistoryEntry> entries = history_after(++newest);
      Result<void> refilled;
      Clock::duration refill{};
      Clock::duration plain{};
      auto time_refill = [&] {
        const auto start = Clock::now();
        refilled = menu::refill_history_menu(shell, entries);
        refill = Clock::now() - start;
        let_main_loop_run();
      };
      auto time_bare = [&] {
        const auto start = Clock::now();
        bare.show(entries);
        plain = Clock::now() - start;
        let_main_loop_run();
      };
      // Turn about, so neither side always comes first.
      if (newest % 2 == 0) {
        time_refill();
        time_bare();
      } else {
        time_bare();
        time_refill();
      }
      if (!refilled) {
        failure = refilled.message();
        break;
      }
      refill_time += refill;
      bare_time += plain;
      run.SetIterationTime(std::chrono::duration<double>(refill).count());
    }
    if (failure.empty() && bare_time.count() > 0) {
      run.counters["x_bare"] = std::chrono::duration<double>(refill_time).count() /
                               std::chrono::duration<double>(bare_time).count();
    }
    (void)window->close();
    if (!failure.empty()) return Error(failure);
    return {};
  });
}
BENCHMARK(HistoryRefillBesideTenThousandBookmarks)->Iterations(50)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

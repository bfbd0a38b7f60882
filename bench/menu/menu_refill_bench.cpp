// Filling the Bookmarks menu of the real menu bar, shown in a window, with
// 10,000 bookmarks in 100 folders, against a bare GTK menu bar in a window of
// its own given the same items all at once; then a new window opened beside
// the full menu; then refilling the History menu after a visit (its ten pages
// move down by one), against the bare bar's History menu given the same
// change by hand (its section of pages emptied and filled again). The
// History refills take turns in one run, turn about, each after the main
// loop has drawn what the other did. Needs a display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/menu/zelo_menu_bench
//
// Counters:
//   x_bare                    time of the History refills / time of the bare ones
//   bookmarks_fill_ms         from the refill until every bookmark is in the menu
//   fill_longest_turn_ms      the longest turn of the main loop meanwhile (the
//                             refill's own included)
//   bare_fill_ms              the bare bar's fill, one turn
//   x_bare_longest_turn       fill_longest_turn_ms / bare_fill_ms
//   new_window_longest_turn_ms  the longest turn while a browser window opens
//                             beside the full bar, until it is shown with
//                             every item in its bar

#include <benchmark/benchmark.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "gtk_bench_run.h"
#include "menu_bar_widget.h"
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

double milliseconds(Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

// Turns the main loop until `done()`, or for at most a minute; the longest
// turn.
template <typename Done>
Clock::duration turn_until(Done&& done) {
  Clock::duration longest{};
  const auto give_up = Clock::now() + std::chrono::minutes(1);
  while (!done() && Clock::now() < give_up) {
    const auto start = Clock::now();
    g_main_context_iteration(nullptr, FALSE);
    longest = std::max(longest, Clock::now() - start);
  }
  return longest;
}

// The items of a menu model and of its sections and submenus.
int count_items(GMenuModel* menu) {
  int count = 0;
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    if (GMenuModel* section = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION)) {
      count += count_items(section);
      g_object_unref(section);
      continue;
    }
    ++count;
    if (GMenuModel* submenu = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SUBMENU)) {
      count += count_items(submenu);
      g_object_unref(submenu);
    }
  }
  return count;
}

// The model of the application's menu labelled `label`.
GMenuModel* application_menu(const char* label) {
  GMenuModel* bar = gtk_application_get_menubar(GTK_APPLICATION(g_application_get_default()));
  for (int i = 0; i < g_menu_model_get_n_items(bar); ++i) {
    gchar* text = nullptr;
    if (!g_menu_model_get_item_attribute(bar, i, G_MENU_ATTRIBUTE_LABEL, "s", &text)) continue;
    const bool same = std::string_view(text) == label;
    g_free(text);
    if (!same) continue;
    GMenuModel* menu = g_menu_model_get_item_link(bar, i, G_MENU_LINK_SUBMENU);
    g_object_unref(menu);  // the bar keeps it
    return menu;
  }
  return nullptr;
}

// A plain GTK program filling the Bookmarks menu of its shown menu bar with
// the folders of `tree` at once, each item with an action of its own; the
// time that takes.
Clock::duration bare_bookmarks_fill(const std::vector<records::BookmarkNode>& tree) {
  GMenu* bar = g_menu_new();
  GMenu* folders = g_menu_new();
  GMenu* bookmarks = g_menu_new();
  g_menu_append_section(bookmarks, nullptr, G_MENU_MODEL(folders));
  g_menu_append_submenu(bar, "Bookmarks", G_MENU_MODEL(bookmarks));
  GSimpleActionGroup* actions = g_simple_action_group_new();
  GtkWidget* window = gtk_window_new();
  gtk_window_set_default_size(GTK_WINDOW(window), 400, 300);
  gtk_widget_insert_action_group(window, "bare", G_ACTION_GROUP(actions));
  gtk_window_set_child(GTK_WINDOW(window), gtk_popover_menu_bar_new_from_model(G_MENU_MODEL(bar)));
  gtk_window_present(GTK_WINDOW(window));
  while (!gtk_widget_get_mapped(window)) g_main_context_iteration(nullptr, TRUE);
  let_main_loop_run();

  const auto start = Clock::now();
  for (const records::BookmarkNode& node : tree) {
    const records::BookmarkFolder* folder = node.folder();
    if (folder == nullptr) continue;
    GMenu* submenu = g_menu_new();
    GMenu* section = g_menu_new();
    for (const records::BookmarkNode& child : folder->children) {
      const records::Bookmark* bookmark = child.bookmark();
      if (bookmark == nullptr) continue;
      GSimpleAction* action = g_simple_action_new(("open-" + bookmark->id).c_str(), nullptr);
      g_action_map_add_action(G_ACTION_MAP(actions), G_ACTION(action));
      g_object_unref(action);
      g_menu_append(section, bookmark->title.c_str(), ("bare.open-" + bookmark->id).c_str());
    }
    g_menu_append_section(submenu, nullptr, G_MENU_MODEL(section));
    g_menu_append_submenu(folders, folder->title.c_str(), G_MENU_MODEL(submenu));
    g_object_unref(section);
    g_object_unref(submenu);
  }
  const Clock::duration took = Clock::now() - start;

  gtk_window_destroy(GTK_WINDOW(window));
  g_object_unref(actions);
  g_object_unref(bookmarks);
  g_object_unref(folders);
  g_object_unref(bar);
  return took;
}

// Opens a browser window beside the full menu bar and closes it once shown
// with every item in its bar; the longest turn of the main loop meanwhile.
Result<Clock::duration> new_window_longest_turn(shell::gtk::GtkShell& shell) {
  const int all_items = count_items(gtk_application_get_menubar(GTK_APPLICATION(g_application_get_default())));
  const auto start = Clock::now();
  auto opened = shell.create_window({.label = "second", .title = "Second", .width = 400, .height = 300});
  if (!opened.ok()) return Error(opened.message());
  auto window = std::static_pointer_cast<shell::gtk::GtkWindowImpl>(*opened);
  const Clock::duration opening = Clock::now() - start;
  GtkWidget* bar = testing_support::menu_bar_in(GTK_WIDGET(window->native()));
  if (bar == nullptr) return Error("the new window has no menu bar");
  GMenuModel* shown = gtk_popover_menu_bar_get_menu_model(GTK_POPOVER_MENU_BAR(bar));
  const Clock::duration longest = turn_until([&] {
    return gtk_widget_get_mapped(GTK_WIDGET(window->native())) && count_items(shown) == all_items;
  });
  if (count_items(shown) != all_items) return Error("the new window's menu bar did not fill");
  let_main_loop_run();
  (void)window->close();
  let_main_loop_run();
  return std::max(opening, longest);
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

    GMenuModel* bookmarks_menu = application_menu("Bookmarks");
    if (bookmarks_menu == nullptr) return Error("no Bookmarks menu");
    // Its two items (import and export) in first.
    constexpr int kBefore = 2;
    turn_until([&] { return count_items(bookmarks_menu) == kBefore; });
    let_main_loop_run();
    const std::vector<records::BookmarkNode> tree = bookmark_tree();
    const auto fill_start = Clock::now();
    if (auto filled = menu::refill_bookmarks_menu(shell, tree); !filled) return filled;
    const Clock::duration refill_call = Clock::now() - fill_start;
    // The 100 folders and their 10,000 bookmarks come before the two.
    constexpr int kAfter = kBefore + 100 * 101;
    const Clock::duration longest_turn = turn_until([&] { return count_items(bookmarks_menu) == kAfter; });
    if (count_items(bookmarks_menu) != kAfter) return Error("the Bookmarks menu did not fill");
    run.counters["bookmarks_fill_ms"] = milliseconds(Clock::now() - fill_start);
    const Clock::duration fill_longest = std::max(refill_call, longest_turn);
    run.counters["fill_longest_turn_ms"] = milliseconds(fill_longest);
    let_main_loop_run();
    const Clock::duration bare_fill = bare_bookmarks_fill(tree);
    run.counters["bare_fill_ms"] = milliseconds(bare_fill);
    run.counters["x_bare_longest_turn"] = milliseconds(fill_longest) / milliseconds(bare_fill);
    const Result<Clock::duration> new_window = new_window_longest_turn(shell);
    if (!new_window.ok()) return Error(new_window.message());
    run.counters["new_window_longest_turn_ms"] = milliseconds(*new_window);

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

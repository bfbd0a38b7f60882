// A navigation round trip: the `navigate` command, as the window's UI calls
// it, to the tab's load finished, against a bare webview's load_uri to load
// finished, on the same local pages, taking turns in the same run. After each
// turn the main loop runs on until the side that just ran has nothing left to
// do (no task running, then a quiet gap), so neither side's leftover work
// (history writes and refreshes, session saves, menu refills, the UI's
// rendering) falls into the other's turn.
//
// Three profiles, in this order: a fresh one (no history), one with the full
// profile's 100,000 visits, and the full profile with its 10,000 bookmarks as
// well (tests/support/full_profile.h).
//
// Counters:
//   navigate_to_bare       time of the command's round trips / time of the bare ones
//   navigate_to_bare_median  the median round trip / the median bare one: a
//                          single turn held up by the machine (its processors
//                          or its disk busy elsewhere) does not move it
//   cpu_ms                 processor time of a browser turn and its leftover work, in
//                          this process and the engine's processes (the UI's included)
//   bare_cpu_ms            the same for a bare turn
//   longest_stall_ms       the longest the main loop went without running its
//                          1 ms timeout during a browser turn and its leftover
//   bare_longest_stall_ms  the same for the bare turns

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <vector>

#include "browser_state/database/connection.h"
#include "browser_state/database/history_store.h"
#include "browser/history/history_service.h"
#include "browser/tabs/webviews/open_tab.h"
#include "commands/navigation/navigation_commands.h"
#include "commands/tabs/tab_lifecycle.h"
#include "full_profile.h"
#include "menu/bookmark_history_menus.h"
#include "process_tree_cpu.h"
#include "tab_bench_browser.h"

namespace zelo::bench {
namespace {

enum Profile { kFresh = 0, kVisits = 1, kVisitsAndBookmarks = 2 };

// Brings the store to the profile, then the browser's history list and menus.
Result<void> prepare_profile(TabBenchBrowser& browser, Profile profile) {
  testing::FullProfile full;
  full.typed_site = browser.server.origin();
  full.visits = profile != kFresh;
  full.bookmarks = profile == kVisitsAndBookmarks;
  auto filled = database::with_database(*browser.state.database, [&](database::Connection& connection) {
    return testing::fill_full_profile(connection, full);
  });
  if (!filled) return filled;
  browser::refresh_history(browser.shell, browser.state);
  if (auto menus = menu::rebuild_bookmark_history_menus(browser.shell, browser.state); !menus) return menus;
  wait_until_quiet(browser);
  return {};
}

// Each navigation goes to a page not shown before.
std::string next_page(const TabBenchBrowser& browser) {
  static int count = 0;
  return browser.server.origin() + "/navigation/" + std::to_string(++count);
}

struct Turn {
  Clock::duration time{};
  Clock::duration longest_stall{};
  std::chrono::nanoseconds cpu{};
};

// Times the navigation to load finished, then lets its leftover work run out,
// watching the main loop throughout.
template <typename Start>
Result<Turn> timed_turn(TabBenchBrowser& browser, WebKitWebView* view, const Start& start_loading) {
  const auto cpu_before = process_tree_cpu_time();
  StallMeter stalls;
  LoadWatch load;
  const auto start = Clock::now();
  load.watch(view);
  if (auto started = start_loading(); !started) return started.error();
  if (!load.wait()) return Error("the page did not finish loading");
  Turn turn{Clock::now() - start, {}};
  wait_until_quiet(browser);
  turn.longest_stall = stalls.longest();
  turn.cpu = process_tree_cpu_time() - cpu_before;
  return turn;
}

Result<Turn> navigate_tab(TabBenchBrowser& browser, const std::string& tab_id, const std::string& url) {
  return timed_turn(browser, browser.tab_view(tab_id), [&] {
    return commands::navigate(browser.shell, browser.state, kWindow, tab_id, url);
  });
}

Result<Turn> navigate_bare(TabBenchBrowser& browser, WebKitWebView* view, const std::string& url) {
  return timed_turn(browser, view, [&]() -> Result<void> {
    webkit_web_view_load_uri(view, url.c_str());
    return {};
  });
}

Clock::duration median(std::vector<Clock::duration> times) {
  auto middle = times.begin() + static_cast<std::ptrdiff_t>(times.size() / 2);
  std::nth_element(times.begin(), middle, times.end());
  return *middle;
}

double milliseconds(Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

void NavigationAgainstBareLoadUri(benchmark::State& run) {
  TabBenchBrowser& browser = tab_bench_browser();
  if (auto prepared = prepare_profile(browser, static_cast<Profile>(run.range(0))); !prepared) {
    run.SkipWithError(prepared.message().c_str());
    return;
  }
  const std::string first = next_page(browser);
  auto tab_id = browser::open_url_in_new_tab(browser.shell, browser.state, first, false, kWindow, false);
  if (!tab_id) {
    run.SkipWithError(tab_id.message().c_str());
    return;
  }
  WebKitWebView* bare = browser.bare.add(first, browser.tab_area());
  LoadWatch first_loads;
  first_loads.watch(browser.tab_view(*tab_id));
  first_loads.watch(bare);
  std::string failure = first_loads.wait() ? "" : "the first pages did not finish loading";
  wait_until_quiet(browser);

  std::vector<Clock::duration> tab_times;
  std::vector<Clock::duration> bare_times;
  Clock::duration tab_stall{};
  Clock::duration bare_stall{};
  std::chrono::nanoseconds tab_cpu{};
  std::chrono::nanoseconds bare_cpu{};
  int turns = 0;
  for (auto _ : run) {
    if (!failure.empty()) break;
    const std::string url = next_page(browser);
    Result<Turn> tab = Error("not run");
    Result<Turn> plain = Error("not run");
    if (turns++ % 2 == 0) {
      tab = navigate_tab(browser, *tab_id, url);
      plain = navigate_bare(browser, bare, url);
    } else {
      plain = navigate_bare(browser, bare, url);
      tab = navigate_tab(browser, *tab_id, url);
    }
    if (!tab || !plain) {
      failure = !tab ? tab.message() : plain.message();
      break;
    }
    run.SetIterationTime(std::chrono::duration<double>(tab->time).count());
    tab_times.push_back(tab->time);
    bare_times.push_back(plain->time);
    tab_stall = std::max(tab_stall, tab->longest_stall);
    bare_stall = std::max(bare_stall, plain->longest_stall);
    tab_cpu += tab->cpu;
    bare_cpu += plain->cpu;
  }
  browser.bare.remove(bare);
  (void)commands::close_tab(browser.shell, kWindow, browser.state, *tab_id);
  wait_until_quiet(browser);
  if (!failure.empty()) {
    run.SkipWithError(failure.c_str());
    return;
  }
  const auto total = [](const std::vector<Clock::duration>& times) {
    return std::chrono::duration<double>(std::accumulate(times.begin(), times.end(), Clock::duration{}));
  };
  run.counters["navigate_to_bare"] = total(tab_times) / total(bare_times);
  run.counters["navigate_to_bare_median"] =
      std::chrono::duration<double>(median(tab_times)) / median(bare_times);
  run.counters["longest_stall_ms"] = milliseconds(tab_stall);
  run.counters["bare_longest_stall_ms"] = milliseconds(bare_stall);
  run.counters["cpu_ms"] = milliseconds(tab_cpu) / turns;
  run.counters["bare_cpu_ms"] = milliseconds(bare_cpu) / turns;
}
BENCHMARK(NavigationAgainstBareLoadUri)
    ->ArgName("profile")
    ->Arg(kFresh)
    ->Arg(kVisits)
    ->Arg(kVisitsAndBookmarks)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(12)
    ->Repetitions(3);

}  // namespace
}  // namespace zelo::bench

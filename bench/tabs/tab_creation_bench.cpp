// Opening 20 tabs on local pages through the browser's own path for a new
// tab on a URL (the tab webview with its scripts and hooks, the tab record,
// "browser://tabs-changed" to the UI, the session save, the layout pass), to
// every page's load finished, against 20 plain WebKit webviews placed the same
// way in a bare window (the newest on screen, the others parked), loading the
// same pages, in the same run. The two take turns, each going first every
// other iteration.
//
// Counters:
//   tabs_to_bare           time of the 20 tabs / time of the 20 bare webviews
//   pss_kib_per_tab        this process's own PSS growth per tab (the web
//                          processes are not in it)
//   bare_pss_kib_per_tab   the same for a bare webview

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "browser/tabs/webviews/open_tab.h"
#include "commands/tabs/tab_lifecycle.h"
#include "tab_bench_browser.h"

namespace zelo::bench {
namespace {

constexpr int kTabs = 20;

struct Round {
  Clock::duration time{};
  double pss_kib_per_tab = 0;
};

std::string page_url(const TabBenchBrowser& browser, int tab) {
  return browser.server.origin() + "/tab/" + std::to_string(tab);
}

Result<Round> open_browser_tabs(TabBenchBrowser& browser) {
  std::vector<std::string> opened;
  const double before = own_pss_kib();
  LoadWatch loads;
  const auto start = Clock::now();
  for (int tab = 0; tab < kTabs; ++tab) {
    auto id = browser::open_url_in_new_tab(browser.shell, browser.state, page_url(browser, tab), false,
                                           kWindow, false);
    if (!id) return id.error();
    opened.push_back(*id);
    loads.watch(browser.tab_view(*id));
  }
  const bool loaded = loads.wait();
  Round round{Clock::now() - start, (own_pss_kib() - before) / kTabs};
  for (const std::string& id : opened) {
    if (auto closed = commands::close_tab(browser.shell, kWindow, browser.state, id); !closed) {
      return closed.error();
    }
  }
  if (!loaded) return Error("the tabs did not finish loading");
  return round;
}

Result<Round> open_bare_webviews(TabBenchBrowser& browser) {
  std::vector<WebKitWebView*> views;
  const double before = own_pss_kib();
  LoadWatch loads;
  const auto start = Clock::now();
  for (int tab = 0; tab < kTabs; ++tab) {
    if (!views.empty()) browser.bare.move(views.back(), browser.parked_area());
    views.push_back(browser.bare.add(page_url(browser, tab), browser.tab_area()));
    loads.watch(views.back());
  }
  const bool loaded = loads.wait();
  Round round{Clock::now() - start, (own_pss_kib() - before) / kTabs};
  for (WebKitWebView* view : views) browser.bare.remove(view);
  if (!loaded) return Error("the bare webviews did not finish loading");
  return round;
}

void TabCreationAgainstBareWebviews(benchmark::State& run) {
  TabBenchBrowser& browser = tab_bench_browser();
  Clock::duration tabs_time{};
  Clock::duration bare_time{};
  double tabs_pss = 0;
  double bare_pss = 0;
  int rounds = 0;
  for (auto _ : run) {
    const bool tabs_first = rounds % 2 == 0;
    Result<Round> tabs = Error("not run");
    Result<Round> bare = Error("not run");
    for (int turn = 0; turn < 2; ++turn) {
      if ((turn == 0) == tabs_first) {
        tabs = open_browser_tabs(browser);
      } else {
        bare = open_bare_webviews(browser);
      }
      // Closed webviews let their web processes go before the next turn.
      run_main_loop_for(std::chrono::milliseconds(1500));
    }
    if (!tabs || !bare) {
      run.SkipWithError((!tabs ? tabs.message() : bare.message()).c_str());
      return;
    }
    run.SetIterationTime(std::chrono::duration<double>(tabs->time).count());
    tabs_time += tabs->time;
    bare_time += bare->time;
    tabs_pss += tabs->pss_kib_per_tab;
    bare_pss += bare->pss_kib_per_tab;
    ++rounds;
  }
  run.counters["tabs_to_bare"] = std::chrono::duration<double>(tabs_time) / bare_time;
  run.counters["pss_kib_per_tab"] = tabs_pss / rounds;
  run.counters["bare_pss_kib_per_tab"] = bare_pss / rounds;
}
BENCHMARK(TabCreationAgainstBareWebviews)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->Repetitions(3);

}  // namespace
}  // namespace zelo::bench

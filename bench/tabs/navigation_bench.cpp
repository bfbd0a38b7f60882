// A navigation round trip: the `navigate` command, as the window's UI calls
// it, to the tab's load finished, against a bare webview's load_uri to load
// finished, on the same local pages, taking turns in the same run.
//
// Counter:
//   navigate_to_bare   time of the command's round trips / time of the bare ones

#include <benchmark/benchmark.h>

#include <string>

#include "browser/tabs/webviews/open_tab.h"
#include "commands/navigation/navigation_commands.h"
#include "commands/tabs/tab_lifecycle.h"
#include "tab_bench_browser.h"

namespace zelo::bench {
namespace {

// Each navigation goes to a page not shown before.
std::string next_page(const TabBenchBrowser& browser) {
  static int count = 0;
  return browser.server.origin() + "/navigation/" + std::to_string(++count);
}

Result<Clock::duration> navigate_tab(TabBenchBrowser& browser, const std::string& tab_id,
                                     const std::string& url) {
  LoadWatch load;
  const auto start = Clock::now();
  load.watch(browser.tab_view(tab_id));
  if (auto navigated = commands::navigate(browser.shell, browser.state, kWindow, tab_id, url); !navigated) {
    return navigated.error();
  }
  if (!load.wait()) return Error("the tab did not finish loading");
  return Clock::now() - start;
}

Result<Clock::duration> navigate_bare(WebKitWebView* view, const std::string& url) {
  LoadWatch load;
  const auto start = Clock::now();
  load.watch(view);
  webkit_web_view_load_uri(view, url.c_str());
  if (!load.wait()) return Error("the bare webview did not finish loading");
  return Clock::now() - start;
}

void NavigationAgainstBareLoadUri(benchmark::State& run) {
  TabBenchBrowser& browser = tab_bench_browser();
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

  Clock::duration tab_time{};
  Clock::duration bare_time{};
  int turns = 0;
  for (auto _ : run) {
    if (!failure.empty()) break;
    const std::string url = next_page(browser);
    Result<Clock::duration> tab = Error("not run");
    Result<Clock::duration> plain = Error("not run");
    if (turns++ % 2 == 0) {
      tab = navigate_tab(browser, *tab_id, url);
      plain = navigate_bare(bare, url);
    } else {
      plain = navigate_bare(bare, url);
      tab = navigate_tab(browser, *tab_id, url);
    }
    if (!tab || !plain) {
      failure = !tab ? tab.message() : plain.message();
      break;
    }
    run.SetIterationTime(std::chrono::duration<double>(*tab).count());
    tab_time += *tab;
    bare_time += *plain;
  }
  browser.bare.remove(bare);
  (void)commands::close_tab(browser.shell, kWindow, browser.state, *tab_id);
  run_main_loop_for(std::chrono::milliseconds(1000));
  if (!failure.empty()) {
    run.SkipWithError(failure.c_str());
    return;
  }
  run.counters["navigate_to_bare"] = std::chrono::duration<double>(tab_time) / bare_time;
}
BENCHMARK(NavigationAgainstBareLoadUri)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(30)
    ->Repetitions(4);

}  // namespace
}  // namespace zelo::bench

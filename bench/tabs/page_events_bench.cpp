// A page's own events on the main loop: a page that calls
// `history.pushState` with a 1 MB URL every 16 ms, and one that sets a 1 MB
// title on every animation frame, each for three seconds, in a tab of the
// browser and in a bare webview, one after the other with a quiet gap
// between. What the browser does for each event (the tab record, the
// snapshot to the UI, the session save, the history) must never hold the
// main loop for long.
//
// Counters:
//   longest_stall_ms       the longest the main loop went without running its
//                          1 ms timeout from the tab's load finished until the
//                          page's events and their leftover work ran out
//   bare_longest_stall_ms  the same for the bare webview

#include <benchmark/benchmark.h>

#include <string>

#include "browser/tabs/webviews/open_tab.h"
#include "commands/tabs/tab_lifecycle.h"
#include "tab_bench_browser.h"

namespace zelo::bench {
namespace {

constexpr std::chrono::milliseconds kPageRuns{3000};

enum PageEvents { kPushState = 0, kTitleEveryFrame = 1 };

std::string events_page(const TabBenchBrowser& browser, PageEvents events) {
  static int count = 0;
  return browser.server.origin() + (events == kPushState ? "/events/push/" : "/events/title/") +
         std::to_string(++count);
}

// Loads the page in the view, then watches the main loop while the page runs
// its events and while their leftover work runs out.
template <typename Open>
Result<Clock::duration> watched_run(TabBenchBrowser& browser, const Open& open) {
  LoadWatch load;
  auto view = open();
  if (!view) return view.error();
  load.watch(*view);
  if (!load.wait()) return Error("the page did not finish loading");
  StallMeter stalls;
  run_main_loop_for(kPageRuns);
  wait_until_quiet(browser);
  return stalls.longest();
}

double milliseconds(Clock::duration time) { return std::chrono::duration<double, std::milli>(time).count(); }

void PageEventsAgainstBareWebview(benchmark::State& run) {
  TabBenchBrowser& browser = tab_bench_browser();
  const auto events = static_cast<PageEvents>(run.range(0));
  Clock::duration tab_stall{};
  Clock::duration bare_stall{};
  for (auto _ : run) {
    std::string tab_id;
    auto tab = watched_run(browser, [&]() -> Result<WebKitWebView*> {
      auto opened = browser::open_url_in_new_tab(browser.shell, browser.state, events_page(browser, events),
                                                 false, kWindow, false);
      if (!opened) return opened.error();
      tab_id = *opened;
      return browser.tab_view(tab_id);
    });
    if (!tab_id.empty()) (void)commands::close_tab(browser.shell, kWindow, browser.state, tab_id);
    WebKitWebView* bare = nullptr;
    auto plain = watched_run(browser, [&]() -> Result<WebKitWebView*> {
      bare = browser.bare.add(events_page(browser, events), browser.tab_area());
      return bare;
    });
    if (bare != nullptr) browser.bare.remove(bare);
    wait_until_quiet(browser);
    if (!tab || !plain) {
      run.SkipWithError((!tab ? tab.message() : plain.message()).c_str());
      return;
    }
    run.SetIterationTime(milliseconds(*tab) / 1000);
    tab_stall = std::max(tab_stall, *tab);
    bare_stall = std::max(bare_stall, *plain);
  }
  run.counters["longest_stall_ms"] = milliseconds(tab_stall);
  run.counters["bare_longest_stall_ms"] = milliseconds(bare_stall);
}
BENCHMARK(PageEventsAgainstBareWebview)
    ->ArgName("events")
    ->Arg(kPushState)
    ->Arg(kTitleEveryFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

}  // namespace

std::string page_script(const std::string& path) {
  if (path.starts_with("/events/push/")) {
    return "const big = 'p'.repeat(1 << 20); let step = 0; const end = performance.now() + 3000;"
           "function push() { try { history.pushState(null, '', location.pathname + '?' + (step++) + big); }"
           " catch (e) {} if (performance.now() < end) setTimeout(push, 16); } push();";
  }
  if (path.starts_with("/events/title/")) {
    return "const big = 't'.repeat(1 << 20); let frame = 0; const end = performance.now() + 3000;"
           "function retitle() { document.title = (frame++) + big;"
           " if (performance.now() < end) requestAnimationFrame(retitle); } requestAnimationFrame(retitle);";
  }
  return "";
}

}  // namespace zelo::bench

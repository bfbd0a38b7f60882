// A page's own events on the main loop, in a tab of the browser and in a bare
// webview, one after the other with a quiet gap between, in one browser that
// keeps everything each page left behind (closed tabs, saved sessions,
// history): a page that calls `history.pushState` with a 1 MB URL every
// 16 ms, one that sets a 1 MB title on every animation frame, one that sets
// a 1 KB title on every frame, each for three seconds; one that makes
// 100,000 page calls with bad arguments at once; and the pushState page again
// after all of them. What the browser does for each event (the tab record,
// the snapshot to the UI, the session save, the history, the answer) must
// never hold the main loop for long, whatever ran before.
//
// A bare page posts the same number of messages to a handler of its own
// that answers each at once.
//
// Counters:
//   longest_stall_ms       the longest the main loop went without running its
//                          1 ms timeout from the tab's load finished until the
//                          page's events and their leftover work ran out
//   bare_longest_stall_ms  the same for the bare webview
//   x_bare_stall           longest_stall_ms / bare_longest_stall_ms
//   own_pss_mib            this process's own memory after the page's turn

#include <benchmark/benchmark.h>

#include <string>

#include "browser/tabs/webviews/open_tab.h"
#include "commands/tabs/tab_lifecycle.h"
#include "tab_bench_browser.h"

namespace zelo::bench {
namespace {

enum PageEvents { kPushState = 0, kMegabyteTitle = 1, kKilobyteTitle = 2, kCallFlood = 3 };

constexpr const char* kPaths[] = {"/events/push/", "/events/title-mb/", "/events/title-kb/", "/events/flood/"};

// The title a page sets when its events are over.
constexpr const char* kDoneTitle = "events done";

std::string events_page(const TabBenchBrowser& browser, PageEvents events) {
  static int count = 0;
  return browser.server.origin() + kPaths[events] + std::to_string(++count);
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
  if (!run_main_loop_until_title(*view, kDoneTitle, std::chrono::minutes(5))) {
    return Error("the page's events did not end within five minutes");
  }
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
  run.counters["x_bare_stall"] = milliseconds(tab_stall) / std::max(milliseconds(bare_stall), 1.0);
  run.counters["own_pss_mib"] = own_pss_kib() / 1024;
}
BENCHMARK(PageEventsAgainstBareWebview)
    ->ArgName("events")
    ->Arg(kPushState)
    ->Arg(kMegabyteTitle)
    ->Arg(kKilobyteTitle)
    ->Arg(kCallFlood)
    ->Arg(kPushState)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(3);

// Ends the page's events with the title that tells the bench.
constexpr const char* kEnd = "document.title = 'events done';";

}  // namespace

std::string page_script(const std::string& path) {
  if (path.starts_with(kPaths[kPushState])) {
    // Just under the largest arguments a page may send, so every address
    // reaches the browser.
    return std::string("const big = 'p'.repeat(1000000); let step = 0; const end = performance.now() + 3000;"
                       "function push() { try { history.pushState(null, '', location.pathname + '?' + (step++) + big); }"
                       " catch (e) {} if (performance.now() < end) setTimeout(push, 16); else {") +
           kEnd + "} } push();";
  }
  if (path.starts_with(kPaths[kMegabyteTitle]) || path.starts_with(kPaths[kKilobyteTitle])) {
    const std::string length = path.starts_with(kPaths[kMegabyteTitle]) ? "1 << 20" : "1024";
    return "const big = 't'.repeat(" + length + "); let frame = 0; const end = performance.now() + 3000;"
           "function retitle() { if (performance.now() >= end) {" + kEnd + " return; }"
           " document.title = (frame++) + big; requestAnimationFrame(retitle); } requestAnimationFrame(retitle);";
  }
  if (path.starts_with(kPaths[kCallFlood])) {
    // Every page command, with arguments of every wrong kind, all at once;
    // the bare page posts as many messages to its own handler.
    return std::string(
               "const shell = window.__ZELO_SHELL__;"
               "const calls = [['sync_page_url', {url: 'https://elsewhere.example/', kind: 'push'}],"
               " ['sync_page_url', {url: 42, kind: 'push'}], ['sync_page_url', {url: location.href, kind: 'jump'}],"
               " ['focus_browser_tab', {pointerDown: 'yes'}], ['open_link_in_new_tab', {url: 'javascript:0'}],"
               " ['open_link_in_new_window', {url: 'https://user:pw@example.com/'}], ['get_external_browsers', {}],"
               " ['open_in_external_browser', {browserId: 7}], ['get_tab_folders', null],"
               " ['open_link_in_tab_folder', {url: 'https://example.com/', folderId: ['x']}], ['no_such_command', {}]];"
               "let left = 100000;"
               "function settled() { if (--left === 0) {") +
           kEnd +
           "} }"
           "for (let i = 0; i < 100000; ++i) { const call = calls[i % calls.length];"
           " (shell ? shell.invoke(call[0], call[1]) : window.webkit.messageHandlers.bare.postMessage(call[0]))"
           ".then(settled, settled); }";
  }
  return "";
}

}  // namespace zelo::bench

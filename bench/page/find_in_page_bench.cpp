// find_in_page on a 5 MB page in a real tab webview, against the same count
// computed by a bare evaluation of the same script in the page. Both run in
// one application, turn by turn; the counter `command_to_bare` is the ratio
// of their total times, so it does not depend on the machine's speed. Needs a
// display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/page/zelo_page_bench

#include <benchmark/benchmark.h>
#include <glib.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/scripts/tab_scripts.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "commands/page/find_in_page.h"
#include "gtk_bench_run.h"
#include "local_http_server.h"
#include "shell_gtk/gtk_internal.h"

namespace {

using namespace zelo;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kPageBytes = 5 * 1024 * 1024;
constexpr const char* kQuery = "needle";

// About 5 MB of paragraphs, one "needle" in each, and the expected count.
std::string big_page(std::size_t& needles) {
  std::string page = "<!doctype html><title>Big</title><body>";
  needles = 0;
  while (page.size() < kPageBytes) {
    page += "<p>Lorem ipsum dolor sit amet, consectetur adipiscing elit, a needle in ";
    page += std::to_string(needles);
    page += " haystacks of text.</p>";
    ++needles;
  }
  return page + "</body>";
}

// Evaluates `source` in the page's own world; the result as JSON text.
std::optional<std::string> evaluate_bare(WebKitWebView* view, const std::string& source) {
  struct Outcome {
    bool done = false;
    std::optional<std::string> text;
  } outcome;
  webkit_web_view_evaluate_javascript(
      view, source.c_str(), -1, nullptr, nullptr, nullptr,
      +[](GObject* object, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(object), result, nullptr);
        if (value != nullptr) {
          char* json = jsc_value_to_json(value, 0);
          if (json != nullptr) outcome->text = json;
          g_free(json);
          g_object_unref(value);
        }
        outcome->done = true;
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
  return outcome.text;
}

// The command, called as the UI of `main` calls it; the count or nothing.
std::optional<std::uint64_t> find_by_command(shell::Application& app, const browser::BrowserState& state) {
  struct Outcome {
    std::atomic<bool> done{false};
    std::optional<std::uint64_t> count;
  };
  auto outcome = std::make_shared<Outcome>();
  commands::find_in_page(app, "main", state, "tab-1", kQuery, false, [outcome](Result<std::uint64_t> count) {
    if (count) outcome->count = *count;
    outcome->done = true;
    g_main_context_wakeup(nullptr);  // the answer comes on a worker
  });
  while (!outcome->done) g_main_context_iteration(nullptr, TRUE);
  return outcome->count;
}

void FindInPageAgainstBareEvaluation(benchmark::State& run) {
  bench::GtkBenchRun bench_run(run, "io.zelobrowser.FindBench");
  if (!bench_run.ready()) return;

  std::size_t needles = 0;
  const std::string page = big_page(needles);
  testing_support::LocalHttpServer server([&](const std::string&) -> std::optional<std::string> {
    return testing_support::LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n", page);
  });

  shell::gtk::GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  std::string failure;
  bench_run.run(shell, [&]() -> Result<void> {
    const std::string url = server.origin() + "/big";
    if (auto made = browser::create_tab_webview(shell, state, "tab-1", url, {0, 0, 800, 600}, false, "main", false);
        !made) {
      return made.error();
    }
    (*state.tabs->lock())->push_back(browser::new_window_tab("tab-1", url, true, false, "main"));
    auto tab = std::static_pointer_cast<shell::gtk::GtkWebviewImpl>(shell.webview("page-tab-1"));
    bench::wait_until_loaded(*tab);

    const std::string bare_script = browser::find_in_page_script(kQuery, false);
    const std::string expected = std::to_string(needles);
    Clock::duration command_time{};
    Clock::duration bare_time{};
    for (auto _ : run) {
      const auto start = Clock::now();
      const auto counted = find_by_command(shell, state);
      const auto middle = Clock::now();
      const auto bare = evaluate_bare(tab->view(), bare_script);
      const auto end = Clock::now();
      if (!counted || std::to_string(*counted) != expected || bare != expected) {
        failure = "the counts differ from the page's " + expected + " needles";
        break;
      }
      command_time += middle - start;
      bare_time += end - middle;
    }
    if (failure.empty() && bare_time.count() > 0) {
      run.counters["command_to_bare"] = static_cast<double>(command_time.count()) / static_cast<double>(bare_time.count());
      run.counters["page_bytes"] = static_cast<double>(page.size());
    }
    shell.tasks().wait_idle();
    (void)shell.window("main")->close();
    if (!failure.empty()) return Error(failure);
    return {};
  });
}
BENCHMARK(FindInPageAgainstBareEvaluation)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace

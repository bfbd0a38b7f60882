// A synchronous command's round trip through the real IPC of the GTK shell:
// the UI page's invoke() in the UI webview, the script message to the back
// end, the capability check, the dispatcher, the reply back to the page's
// promise and the page reading it. Timed inside the page over a batch of calls, turn by turn
// against two baselines in the same process and display session:
// - `x_bare_message`: the engine's bare round trip, a script message with
//   reply posted by the same page to a handler that answers at once with the
//   same reply text, which the page leaves unread (no dispatcher);
// - `x_bare_read`: the same bare round trip, with the page parsing the reply
//   text as every caller of a command must read its answer;
// - `x_in_memory`: the same command through the in-memory shell, with the
//   same tabs in the browser state.
// Needs a display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/dispatch/zelo_dispatch_bench

#include <benchmark/benchmark.h>
#include <glib.h>

#include <chrono>
#include <memory>
#include <string>

#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/tab_records.h"
#include "commands/all_commands.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "gtk_bench_run.h"
#include "shell_gtk/gtk_internal.h"
#include "shell/testing/in_memory_shell.h"

namespace {

using namespace zelo;
using Clock = std::chrono::steady_clock;

constexpr int kCallsPerBatch = 200;
constexpr const char* kCommand = "get_browser_state";
constexpr const char* kBareHandler = "zeloBenchBare";

constexpr const char* kInvokeBatch =
    "const shell = window.__ZELO_SHELL__;\n"
    "const start = performance.now();\n"
    "for (let i = 0; i < count; i++) await shell.invoke(command, {});\n"
    "return performance.now() - start;";

constexpr const char* kBareBatch =
    "const handler = window.webkit.messageHandlers.zeloBenchBare;\n"
    "const start = performance.now();\n"
    "for (let i = 0; i < count; i++) await handler.postMessage('{}');\n"
    "return performance.now() - start;";

constexpr const char* kBareReadBatch =
    "const handler = window.webkit.messageHandlers.zeloBenchBare;\n"
    "const start = performance.now();\n"
    "for (let i = 0; i < count; i++) JSON.parse(await handler.postMessage('{}'));\n"
    "return performance.now() - start;";

// The same ten tabs in every browser state of this program.
void add_tabs(browser::BrowserState& state) {
  auto tabs = state.tabs->lock();
  for (int i = 1; i <= 10; ++i) {
    (*tabs)->push_back(browser::new_window_tab("tab-" + std::to_string(i),
                                               "https://example.com/page/" + std::to_string(i), i == 1,
                                               false, "main"));
  }
}

std::shared_ptr<dispatch::Dispatcher> make_dispatcher(shell::Application& app, browser::BrowserState& state) {
  return std::make_shared<dispatch::Dispatcher>(
      app, state, menu::TabPositionMenuState{},
      std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
}

// Runs `body` in the page and iterates the main loop until it answered: the
// page's milliseconds for the batch, or a negative number.
double run_batch(WebKitWebView* view, const char* body) {
  struct Outcome {
    bool done = false;
    double milliseconds = -1;
  } outcome;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "count", g_variant_new_int32(kCallsPerBatch));
  g_variant_builder_add(&arguments, "{sv}", "command", g_variant_new_string(kCommand));
  webkit_web_view_call_async_javascript_function(
      view, body, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, nullptr);
        if (value != nullptr) {
          if (jsc_value_is_number(value)) outcome->milliseconds = jsc_value_to_double(value);
          g_object_unref(value);
        }
        outcome->done = true;
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(nullptr, TRUE);
  return outcome.milliseconds;
}

// The bare handler's answer: the reply text the real path gives the page.
gboolean answer_bare(WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                     gpointer envelope) {
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), static_cast<const char*>(envelope));
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
  return TRUE;
}

// The in-memory shell's time for a batch of the same calls, in milliseconds,
// or a negative number when a call failed.
double in_memory_batch(shell::testing::InMemoryShell& shell) {
  const auto start = Clock::now();
  for (int i = 0; i < kCallsPerBatch; ++i) {
    auto outcome = shell.call("main", kCommand, "{}");
    if (!outcome.ok) return -1;
    benchmark::DoNotOptimize(outcome);
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

void RealIpcRoundTripGetBrowserState(benchmark::State& run) {
  bench::GtkBenchRun bench_run(run, "io.zelobrowser.IpcBench");
  if (!bench_run.ready()) return;

  shell::testing::InMemoryShell memory;
  browser::BrowserState memory_state = browser::BrowserState::create();
  add_tabs(memory_state);
  auto memory_dispatcher = make_dispatcher(memory, memory_state);
  memory.set_ipc_handler(
      dispatch::make_ipc_handler(memory, capabilities::CapabilityTable::built_in(), memory_dispatcher));
  (void)memory.create_window({.label = "main"});
  const auto reference = memory.call("main", kCommand, "{}");
  const std::string envelope = "{\"ok\":true,\"value\":" + reference.body + "}";

  shell::gtk::GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  add_tabs(state);
  auto dispatcher = make_dispatcher(shell, state);
  shell.set_ipc_handler(dispatch::make_ipc_handler(shell, bench_run.context().capabilities, dispatcher));

  std::string failure = reference.ok ? "" : "the in-memory shell refused the command";
  bench_run.run(shell, [&]() -> Result<void> {
    auto ui = std::static_pointer_cast<shell::gtk::GtkWebviewImpl>(shell.webview("main"));
    if (!ui) return Error("no UI webview");
    WebKitWebView* view = ui->view();
    WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
    g_signal_connect(content, "script-message-with-reply-received::zeloBenchBare", G_CALLBACK(answer_bare),
                     const_cast<char*>(envelope.c_str()));
    webkit_user_content_manager_register_script_message_handler_with_reply(content, kBareHandler, nullptr);
    bench::wait_until_loaded(*ui);

    // A first untimed batch of each warms every path.
    if (failure.empty() && (run_batch(view, kInvokeBatch) < 0 || run_batch(view, kBareBatch) < 0 ||
                            run_batch(view, kBareReadBatch) < 0)) {
      failure = "the page could not call the command or the bare handler";
    }
    double real_total = 0, bare_total = 0, bare_read_total = 0, memory_total = 0;
    for (auto _ : run) {
      if (!failure.empty()) break;
      const double real = run_batch(view, kInvokeBatch);
      const double bare = run_batch(view, kBareBatch);
      const double bare_read = run_batch(view, kBareReadBatch);
      const double in_memory = in_memory_batch(memory);
      if (real < 0 || bare < 0 || bare_read < 0 || in_memory < 0) {
        failure = "a batch failed";
        break;
      }
      real_total += real;
      bare_total += bare;
      bare_read_total += bare_read;
      memory_total += in_memory;
      run.SetIterationTime(real / 1000.0 / kCallsPerBatch);
    }
    if (bare_total > 0) run.counters["x_bare_message"] = real_total / bare_total;
    if (bare_read_total > 0) run.counters["x_bare_read"] = real_total / bare_read_total;
    if (memory_total > 0) run.counters["x_in_memory"] = real_total / memory_total;
    (void)shell.window("main")->close();
    if (!failure.empty()) return Error(failure);
    return {};
  });
}
// The GTK shell runs once per process: one run of 25 batches.
BENCHMARK(RealIpcRoundTripGetBrowserState)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(25);

}  // namespace

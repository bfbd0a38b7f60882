// A synchronous command's round trip through the real IPC of the GTK shell:
// the UI page's invoke() in the UI webview, the script message to the back
// end, the capability check, the dispatcher, the reply back to the page's
// promise. Measured inside the page over a batch of calls, in the same run as
// the in-memory shell's round trip. Needs a display and a session bus:
//   xvfb-run -a dbus-run-session build/bench/dispatch/zelo_dispatch_bench

#include <benchmark/benchmark.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "browser/tabs/browser_state.h"
#include "config/app_context.h"
#include "dispatch/dispatcher.h"
#include "shell/gtk/gtk_internal.h"

namespace {

using namespace zelo;

constexpr int kCallsPerBatch = 200;

constexpr const char* kBatchBody =
    "const shell = window.__ZELO_SHELL__;\n"
    "const start = performance.now();\n"
    "for (let i = 0; i < count; i++) await shell.invoke(command, {});\n"
    "return performance.now() - start;";

// Runs `body` in the page and iterates the main loop until it answered.
double run_batch(WebKitWebView* view, const char* command) {
  struct Outcome {
    bool done = false;
    double milliseconds = -1;
  } outcome;
  GVariantBuilder arguments;
  g_variant_builder_init(&arguments, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&arguments, "{sv}", "count", g_variant_new_int32(kCallsPerBatch));
  g_variant_builder_add(&arguments, "{sv}", "command", g_variant_new_string(command));
  webkit_web_view_call_async_javascript_function(
      view, kBatchBody, -1, g_variant_builder_end(&arguments), nullptr, nullptr, nullptr,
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

void measure(benchmark::State& run, const char* command) {
  static bool used = false;
  if (used) {
    run.SkipWithError("the GTK shell runs once per process");
    return;
  }
  used = true;
  if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr) {
    run.SkipWithError("no display (run under xvfb-run -a dbus-run-session)");
    return;
  }
  char data_dir[] = "/tmp/zelo-ipc-bench-XXXXXX";
  if (mkdtemp(data_dir) == nullptr) {
    run.SkipWithError("no temporary folder");
    return;
  }
  setenv("XDG_DATA_HOME", data_dir, 1);
  setenv("XDG_CACHE_HOME", data_dir, 1);

  shell::gtk::GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  // A name of its own on the bus, so a running browser is not asked instead.
  context.identifier = "io.zelobrowser.IpcBench";
  auto dispatcher = std::make_shared<dispatch::Dispatcher>(
      shell, state, menu::TabPositionMenuState{},
      std::make_shared<const dispatch::CommandTable>(dispatch::build_command_table()));
  shell.set_ipc_handler(dispatch::make_ipc_handler(shell, context.capabilities, dispatcher));

  std::string failure;
  char program[] = "zelo_dispatch_bench";
  char* argv[] = {program, nullptr};
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    auto ui = std::static_pointer_cast<shell::gtk::GtkWebviewImpl>(shell.webview("main"));
    if (!ui) return Error("no UI webview");
    WebKitWebView* view = ui->view();
    while (webkit_web_view_is_loading(view) || ui->url().empty()) {
      g_main_context_iteration(nullptr, TRUE);
    }
    if (run_batch(view, command) < 0) failure = "the page could not call the command";
    for (auto _ : run) {
      if (!failure.empty()) break;
      const double milliseconds = run_batch(view, command);
      if (milliseconds < 0) {
        failure = "the page could not call the command";
        break;
      }
      run.SetIterationTime(milliseconds / 1000.0 / kCallsPerBatch);
    }
    (void)shell.window("main")->close();
    return {};
  });
  if (!ran) failure = ran.message();
  std::error_code ignored;
  std::filesystem::remove_all(data_dir, ignored);
  if (!failure.empty()) run.SkipWithError(failure.c_str());
}

void RealIpcRoundTripGetBrowserState(benchmark::State& run) { measure(run, "get_browser_state"); }
BENCHMARK(RealIpcRoundTripGetBrowserState)->UseManualTime()->Iterations(25);

}  // namespace

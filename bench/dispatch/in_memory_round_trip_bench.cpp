// A synchronous command's round trip through the in-memory shell: the page's
// call, the capability check, payload parsing, argument reading, the body
// and the reply. The baseline runs the same body and writer directly, so the
// ratio between the two is the cost of the IPC path itself.

#include <benchmark/benchmark.h>

#include <memory>

#include "browser/tabs/tab_records.h"
#include "capabilities/capability_table.h"
#include "commands/core_commands.h"
#include "dispatch/dispatcher.h"
#include "records/browser_tab_json.h"
#include "shell/testing/in_memory_shell.h"

namespace {

using namespace zelo;

struct Browser {
  Browser() {
    dispatcher = std::make_shared<dispatch::Dispatcher>(
        shell, state, menu::TabPositionMenuState{},
        std::make_shared<const dispatch::CommandTable>(dispatch::build_command_table()));
    shell.set_ipc_handler(
        dispatch::make_ipc_handler(shell, capabilities::CapabilityTable::built_in(), dispatcher));
    (void)shell.create_window({.label = "main"});
    auto tabs = state.tabs->lock();
    for (int i = 1; i <= 10; ++i) {
      (*tabs)->push_back(browser::new_window_tab("tab-" + std::to_string(i),
                                                 "https://example.com/page/" + std::to_string(i),
                                                 i == 1, false, "main"));
    }
  }
  shell::testing::InMemoryShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  std::shared_ptr<dispatch::Dispatcher> dispatcher;
};

void DirectBody(benchmark::State& run) {
  Browser browser;
  for (auto _ : run) {
    auto snapshot = commands::get_browser_state("main", browser.state);
    benchmark::DoNotOptimize(records::serialize_tabs_snapshot(std::move(*snapshot)));
  }
}
BENCHMARK(DirectBody);

void RoundTripGetBrowserState(benchmark::State& run) {
  Browser browser;
  for (auto _ : run) {
    auto outcome = browser.shell.call("main", "get_browser_state", "{}");
    if (!outcome.ok) run.SkipWithError(outcome.body.c_str());
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(RoundTripGetBrowserState);

void RoundTripRefusedByAcl(benchmark::State& run) {
  Browser browser;
  for (auto _ : run) {
    auto outcome = browser.shell.call("main", "desktop_test_browser_ui", "{}");
    benchmark::DoNotOptimize(outcome);
  }
}
BENCHMARK(RoundTripRefusedByAcl);

}  // namespace

// A synchronous command's round trip through the in-memory shell: the page's
// call, the capability check, payload parsing, argument reading, the body
// and the reply. The baseline runs the same body and writer directly, turn
// by turn on the same state, so the counter `x_direct_body` is the cost of
// the IPC path itself as a ratio.

#include <benchmark/benchmark.h>

#include <memory>

#include "browser_state/tabs/list/tab_records.h"
#include "commands/all_commands.h"
#include "commands/tabs/browser_state_snapshot.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "records/browser_tab_json.h"
#include "shell/testing/in_memory_shell.h"
#include "turn_by_turn.h"

namespace {

using namespace zelo;

struct Browser {
  Browser() {
    dispatcher = std::make_shared<dispatch::Dispatcher>(
        shell, state, menu::TabPositionMenuState{},
        std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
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

// The command body and the writer called directly, on the same state.
bool direct_body(Browser& browser) {
  auto snapshot = commands::get_browser_state("main", browser.state);
  if (!snapshot) return false;
  benchmark::DoNotOptimize(records::serialize_tabs_snapshot(std::move(*snapshot)));
  return true;
}

void RoundTripGetBrowserState(benchmark::State& run) {
  Browser browser;
  bench::time_turn_by_turn(
      run, "x_direct_body",
      [&] {
        auto outcome = browser.shell.call("main", "get_browser_state", "{}");
        benchmark::DoNotOptimize(outcome);
        return outcome.ok;
      },
      [&] { return direct_body(browser); }, "the command failed");
}
BENCHMARK(RoundTripGetBrowserState)->UseManualTime()->Repetitions(5);

// A call the capability table refuses, against the same direct body.
void RoundTripRefusedByAcl(benchmark::State& run) {
  Browser browser;
  bench::time_turn_by_turn(
      run, "x_direct_body",
      [&] {
        auto outcome = browser.shell.call("main", "desktop_test_browser_ui", "{}");
        benchmark::DoNotOptimize(outcome);
        return !outcome.ok;
      },
      [&] { return direct_body(browser); }, "the call was not refused");
}
BENCHMARK(RoundTripRefusedByAcl)->UseManualTime()->Repetitions(5);

}  // namespace

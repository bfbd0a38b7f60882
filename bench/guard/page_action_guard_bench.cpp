// The page-action guard's check per call, against a bare mutex lock and
// unlock, timed turn by turn in the same run: each turn runs 1,000 checks,
// then 1,000 lock-and-unlock pairs of an uncontended std::mutex. Counter
// `x_mutex`: the time of the checks divided by the time of the pairs, which
// is also the cost of one check in lock-and-unlock pairs. The browser holds
// 100 tabs; the calling tab is the last of them.
//
//   AdmitOpen    every check admitted: a new press is recorded before each
//                (one small locked write, as the shell makes per press) and
//                the gate's clock moves on 2.6 s, so the rate window never
//                fills and each open uses its press up.
//   RefuseFlood  a page calling in a loop without a press: refused at the
//                input test, after the on-screen and focus tests.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "browser/guard/page_action_guard.h"
#include "browser_state/tabs/list/tab_records.h"
#include "shell/testing/in_memory_shell.h"
#include "turn_by_turn.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kBatch = 1000;

struct Browser {
  zelo::shell::testing::InMemoryShell shell;
  zelo::browser::BrowserState state = zelo::browser::BrowserState::create();
  std::shared_ptr<std::atomic<Clock::rep>> now = std::make_shared<std::atomic<Clock::rep>>(
      Clock::time_point(std::chrono::hours(1)).time_since_epoch().count());

  Browser() {
    state.activity_gate = std::make_shared<zelo::browser::ActivityGate>(
        [now = now] { return Clock::time_point(Clock::duration(now->load())); });
    (void)shell.create_window({.label = "main", .title = "Zelo"});
    auto tabs = state.tabs->lock();
    for (int i = 1; i <= 100; ++i) {
      (*tabs)->push_back(zelo::browser::new_window_tab("tab-" + std::to_string(i),
                                                       "https://example.com/" + std::to_string(i), i == 100,
                                                       false, "main"));
    }
  }

  bool check() {
    return zelo::browser::check_page_action(shell, state, "page-tab-100", zelo::browser::PageActionKind::kOpen)
        .ok();
  }
  void press_later() {
    now->fetch_add(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(2600)).count());
    shell.record_user_input_at(Clock::time_point(Clock::duration(now->load())));
  }
};

bool lock_and_unlock(std::mutex& mutex) {
  for (int i = 0; i < kBatch; ++i) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
  return true;
}

void AdmitOpen(benchmark::State& run) {
  Browser browser;
  std::mutex mutex;
  zelo::bench::time_turn_by_turn(
      run, "x_mutex",
      [&] {
        for (int i = 0; i < kBatch; ++i) {
          browser.press_later();
          if (!browser.check()) return false;
        }
        return true;
      },
      [&] { return lock_and_unlock(mutex); }, "an open was refused");
}
BENCHMARK(AdmitOpen)->UseManualTime()->Repetitions(5);

void RefuseFlood(benchmark::State& run) {
  Browser browser;
  std::mutex mutex;
  zelo::bench::time_turn_by_turn(
      run, "x_mutex",
      [&] {
        for (int i = 0; i < kBatch; ++i) {
          if (browser.check()) return false;
        }
        return true;
      },
      [&] { return lock_and_unlock(mutex); }, "a check without a press was admitted");
}
BENCHMARK(RefuseFlood)->UseManualTime()->Repetitions(5);

}  // namespace

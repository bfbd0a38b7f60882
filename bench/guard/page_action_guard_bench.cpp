// The page-action guard's check per call, against a bare mutex lock and
// unlock in the same run. The browser holds 100 tabs; the calling tab is the
// last of them. Counter `x_mutex`: the time of one check divided by the time
// of one lock and unlock of an uncontended std::mutex.
//
//   BM_AdmitOpen    every call admitted: a new press is recorded before each
//                   (one small locked write, as the shell makes per press) and
//                   the gate's clock moves on 2.6 s, so the rate window never
//                   fills and each open uses its press up.
//   BM_RefuseFlood  a page calling in a loop without a press: refused at the
//                   input test, after the on-screen and focus tests.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>

#include "browser/guard/page_action_guard.h"
#include "browser/tabs/tab_records.h"
#include "shell/testing/in_memory_shell.h"

namespace {

using Clock = std::chrono::steady_clock;

double seconds_per_lock_unlock() {
  constexpr int kRounds = 5'000'000;
  std::mutex mutex;
  const auto start = Clock::now();
  for (int i = 0; i < kRounds; ++i) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
  return std::chrono::duration<double>(Clock::now() - start).count() / kRounds;
}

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
  Clock::time_point time() const { return Clock::time_point(Clock::duration(now->load())); }
};

void report(benchmark::State& state, Clock::time_point start, double lock_unlock) {
  const double check = std::chrono::duration<double>(Clock::now() - start).count() /
                       static_cast<double>(state.iterations());
  state.counters["x_mutex"] = check / lock_unlock;
}

void BM_MutexLockUnlock(benchmark::State& state) {
  std::mutex mutex;
  for (auto _ : state) {
    mutex.lock();
    benchmark::ClobberMemory();
    mutex.unlock();
  }
}
BENCHMARK(BM_MutexLockUnlock);

void BM_AdmitOpen(benchmark::State& state) {
  Browser browser;
  const double lock_unlock = seconds_per_lock_unlock();
  const auto start = Clock::now();
  for (auto _ : state) {
    browser.now->fetch_add(std::chrono::duration_cast<Clock::duration>(std::chrono::milliseconds(2600)).count());
    browser.shell.record_user_input_at(browser.time());
    auto admitted = zelo::browser::check_page_action(browser.shell, browser.state, "page-tab-100",
                                                     zelo::browser::PageActionKind::kOpen);
    if (!admitted) state.SkipWithError(admitted.message().c_str());
  }
  report(state, start, lock_unlock);
}
BENCHMARK(BM_AdmitOpen);

void BM_RefuseFlood(benchmark::State& state) {
  Browser browser;
  const double lock_unlock = seconds_per_lock_unlock();
  const auto start = Clock::now();
  for (auto _ : state) {
    auto admitted = zelo::browser::check_page_action(browser.shell, browser.state, "page-tab-100",
                                                     zelo::browser::PageActionKind::kOpen);
    benchmark::DoNotOptimize(admitted);
  }
  report(state, start, lock_unlock);
}
BENCHMARK(BM_RefuseFlood);

}  // namespace

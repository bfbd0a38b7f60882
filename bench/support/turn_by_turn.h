#pragma once

// Times a piece of work against its baseline turn by turn: each iteration
// runs the work, then the baseline, on the same data in the same process, so
// a slower machine or a busy moment weighs on both alike. The benchmark's
// own time is the work's; the counter `name` is the ratio of the two totals.

#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

namespace zelo::bench {

// Each callable returns false when it failed; the benchmark then stops with
// `failure`.
template <typename Work, typename Baseline>
void time_turn_by_turn(benchmark::State& state, const std::string& name, Work&& work,
                       Baseline&& baseline, const char* failure = "the work failed") {
  using Clock = std::chrono::steady_clock;
  Clock::duration work_total{};
  Clock::duration baseline_total{};
  for (auto _ : state) {
    const auto start = Clock::now();
    const bool worked = work();
    const auto middle = Clock::now();
    const bool based = baseline();
    const auto end = Clock::now();
    if (!worked || !based) {
      state.SkipWithError(failure);
      return;
    }
    work_total += middle - start;
    baseline_total += end - middle;
    state.SetIterationTime(std::chrono::duration<double>(middle - start).count());
  }
  if (baseline_total.count() > 0) {
    state.counters[name] = std::chrono::duration<double>(work_total).count() /
                           std::chrono::duration<double>(baseline_total).count();
  }
}

}  // namespace zelo::bench

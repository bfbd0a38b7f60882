#pragma once

// The tab browser of the page-command tests, with a clock of the test's own
// under the activity gate:
//   main (focused):              tab-1 (active, https://a.test/), tab-2 (https://b.test/)
//   browser-window-2 (unfocused): tab-3 (active, https://c.test/)
// New tabs are numbered from tab-11 on. `press` records a key or pointer
// press in one of the shell's windows at a time the test chooses.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

#include "browser_state/activity_gate.h"
#include "tab_fixture.h"

namespace zelo::shell::testing {

inline void PrintTo(const CallOutcome& outcome, std::ostream* out) {
  *out << (outcome.ok ? "ok " : "error ") << outcome.body;
}

}  // namespace zelo::shell::testing

namespace zelo::testing {

using TimePoint = std::chrono::steady_clock::time_point;
inline const TimePoint kGateStart = TimePoint(std::chrono::seconds(1000));

// The time the gate reads, set by the test (and read by command tasks).
struct GateClock {
  std::shared_ptr<std::atomic<TimePoint::rep>> ticks =
      std::make_shared<std::atomic<TimePoint::rep>>(kGateStart.time_since_epoch().count());

  TimePoint now() const { return TimePoint(TimePoint::duration(ticks->load())); }
  void set(TimePoint at) const { ticks->store(at.time_since_epoch().count()); }

  browser::BrowserState state() const {
    browser::BrowserState state = browser::BrowserState::create();
    state.activity_gate = std::make_shared<browser::ActivityGate>([ticks = ticks] {
      return TimePoint(TimePoint::duration(ticks->load()));
    });
    return state;
  }
};

// First base, so the clock exists before the browser state is made.
struct GateClockHolder {
  GateClock clock;
};

struct GuardedPages : GateClockHolder, TabFixture {
  GuardedPages() : TabFixture(clock.state()) {
    put_tab("tab-1", "main", "https://a.test/", true);
    put_tab("tab-2", "main", "https://b.test/");
    put_tab("tab-3", "browser-window-2", "https://c.test/", true);
    browser::raise_next_id(state, 10);
    shell.focus_window("main");
    shell.pump();
    shell.clear_events();
  }

  // A press `age` before the clock's time.
  void press(TimePoint::duration age = TimePoint::duration::zero()) {
    shell.record_user_input_at(clock.now() - age);
  }

  shell::testing::CallOutcome page_call(const std::string& tab_id, const std::string& command,
                                        const std::string& payload = "{}") {
    return call("page-" + tab_id, command, payload);
  }

  void split(const std::string& first, const std::string& second, const std::string& window = "main") {
    (**state.tab_splits->lock())[window] =
        records::TabSplit{first, second, records::SplitOrientation::horizontal, 50};
  }

  std::size_t rate_windows() const { return state.activity_gate->rate_window_count(); }
};

}  // namespace zelo::testing

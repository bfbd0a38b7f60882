/*
 * Decides whether a page may act, using two separate checks on one locked record: whether the last
 * user input is recent and unused, and how many actions a tab was lately admitted. Both input
 * questions run through check_recent_input, which stores the caller's sample first and then judges
 * it. rate_limit keeps the admission instants of each key in order of admission, and
 * clear_rate_limits drops a tab's keys by their suffix.
 */
#include "browser_state/activity_gate.h"

#include <utility>

namespace zelo::browser {

std::string_view page_action_kind_text(PageActionKind kind) {
  return kind == PageActionKind::kOpen ? "open" : "query";
}

std::size_t page_action_limit(PageActionKind kind) { return kind == PageActionKind::kOpen ? 5 : 10; }

ActivityGate::ActivityGate(Clock clock) : clock_(std::move(clock)) {}

void ActivityGate::refresh_last_input(const shell::UserInput& sample) {
  if (sample.count == 0) return;
  auto record = record_.lock();
  if (!record) return;
  // A repeated count keeps its first instant, so sampling the same press again cannot keep it
  // fresh for longer.
  if (!(*record)->last_input_at || (*record)->last_input_tick != sample.count) {
    (*record)->last_input_tick = sample.count;
    (*record)->last_input_at = sample.at;
  }
}

bool ActivityGate::has_recent_user_input(const shell::UserInput& sample) {
  return check_recent_input(sample, false);
}

bool ActivityGate::consume_user_gesture(const shell::UserInput& sample) {
  return check_recent_input(sample, true);
}

bool ActivityGate::check_recent_input(const shell::UserInput& sample, bool consume) {
  // Must finish before the lock below, because it locks the same record itself.
  refresh_last_input(sample);
  const auto now = clock_();
  auto record = record_.lock();
  if (!record) return false;
  Record& gate = **record;
  if (!gate.last_input_at) return false;
  if (gate.consumed_input_tick && *gate.consumed_input_tick == gate.last_input_tick) return false;
  const auto age = now > *gate.last_input_at ? now - *gate.last_input_at
                                             : std::chrono::steady_clock::duration::zero();
  const bool fresh = age <= kInputFreshness;
  // Marking the count, rather than clearing the instant, lets the next press with another count
  // pass again.
  if (fresh && consume) gate.consumed_input_tick = gate.last_input_tick;
  return fresh;
}

bool ActivityGate::rate_limit(std::string_view kind, std::string_view tab_id, std::size_t limit) {
  std::string key;
  key.reserve(kind.size() + 1 + tab_id.size());
  key.append(kind).append(":").append(tab_id);
  const auto now = clock_();
  auto record = record_.lock();
  if (!record) return false;
  auto& admitted = (*record)->rate_windows[std::move(key)];
  while (!admitted.empty() && now - admitted.front() > kRateWindow) admitted.pop_front();
  if (admitted.size() >= limit) return false;
  admitted.push_back(now);
  return true;
}

void ActivityGate::clear_rate_limits(std::string_view tab_id) {
  // The colon keeps tab "1" from matching the key "open:11".
  std::string suffix = ":";
  suffix.append(tab_id);
  auto record = record_.lock();
  if (!record) return;
  remove_keys_ending_with((*record)->rate_windows, suffix);
}

std::size_t ActivityGate::rate_window_count() {
  auto record = record_.lock();
  return record ? (*record)->rate_windows.size() : 0;
}

}  // namespace zelo::browser

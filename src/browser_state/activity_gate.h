#pragma once

// The user-activity gate under the page-action guard: the last user input the
// shell saw in its windows, which of those inputs an "open" action already
// used up, and one sliding window of admitted actions per tab and kind.
//
// The input source is the shell's own counter of key and pointer presses in
// its windows and webviews (`shell::Application::last_user_input`), sampled
// by the caller and handed to the operations that need it: the counter is
// the input's identity and the shell's timestamp its instant. There is no
// desktop-wide input time on Linux, so a click in another application does
// not count. The clock is the gate's own (injected for tests).
//
// The gate keeps its record behind one mutex of its own; every operation
// holds it only for a few reads and writes, never while it asks the clock or
// the input source, and never together with another lock. A poisoned record
// refuses: no fresh input and no admission.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "base/guarded.h"
#include "shell/shell.h"

namespace zelo::browser {

enum class PageActionKind { kOpen, kQuery };

// "open" or "query": the first part of a rate-window key.
std::string_view page_action_kind_text(PageActionKind kind);
// How many actions of the kind one tab may take within the rate window.
std::size_t page_action_limit(PageActionKind kind);

// An input counts as fresh while it is at most this old (inclusive).
inline constexpr std::chrono::seconds kInputFreshness{1};
// Admitted actions count against the limit for this long (inclusive).
inline constexpr std::chrono::seconds kRateWindow{10};

class ActivityGate {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // The clock is asked outside the gate's lock.
  explicit ActivityGate(Clock clock = &std::chrono::steady_clock::now);

  // Takes note of a sample of the input source. A new input (another count)
  // is stored with its instant; the input already known keeps the instant it
  // had when first seen. No input yet (count 0) changes nothing.
  void refresh_last_input(const shell::UserInput& sample);
  // Whether the last input is at most 1 s old (an instant after now counts
  // as 0 s) and no open action used it up.
  bool has_recent_user_input(const shell::UserInput& sample);
  // As has_recent_user_input; on true the input is used up.
  bool consume_user_gesture(const shell::UserInput& sample);
  // Admits and records one action under "<kind>:<tab id>" when fewer than
  // `limit` admitted actions of that key lie within the last 10 s (an action
  // exactly 10 s old still counts). A refused attempt records nothing.
  bool rate_limit(std::string_view kind, std::string_view tab_id, std::size_t limit);
  // Forgets every rate window of the tab.
  void clear_rate_limits(std::string_view tab_id);

  // The number of rate-window keys kept (also empty ones).
  std::size_t rate_window_count();

 private:
  struct Record {
    std::uint64_t last_input_tick = 0;
    std::optional<std::chrono::steady_clock::time_point> last_input_at;
    std::optional<std::uint64_t> consumed_input_tick;
    std::map<std::string, std::deque<std::chrono::steady_clock::time_point>, std::less<>> rate_windows;
  };

  bool check_recent_input(const shell::UserInput& sample, bool consume);

  Clock clock_;
  Guarded<Record> record_;
};

// Removes every entry whose key is at least as long as `suffix` and ends with it.
template <typename Map>
void remove_keys_ending_with(Map& map, std::string_view suffix) {
  std::erase_if(map, [suffix](const auto& entry) {
    return std::string_view(entry.first).ends_with(suffix);
  });
}

}  // namespace zelo::browser

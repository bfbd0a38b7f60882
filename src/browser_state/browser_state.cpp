/*
 * Builds the shared state and hands out the numbers for ids. create gives each member a heap
 * object of its own, and the functions after it work on the atomic counters through those handles,
 * so copies of a state draw from the same sequence without a lock. The two extra headers are
 * needed because browser_state.h only declares ActivityGate and WriteQueue, while make_shared
 * needs their full definitions.
 */
#include "browser_state/browser_state.h"

#include "browser_state/activity_gate.h"
#include "browser_state/write_queue.h"

namespace zelo::browser {

namespace {
template <typename T>
Shared<T> make_shared_member() {
  return std::make_shared<Guarded<T>>();
}
}  // namespace

// Designated initializers must follow the order in which the struct declares its members, so a new
// member takes the same place in both lists.
BrowserState BrowserState::create() {
  return BrowserState{
      .tabs = make_shared_member<std::vector<records::BrowserTab>>(),
      .custom_context_menu_enabled = std::make_shared<std::atomic<bool>>(false),
      .next_id = std::make_shared<std::atomic<std::uint64_t>>(0),
      .settings_open_windows = make_shared_member<std::set<std::string>>(),
      .view_bounds = make_shared_member<std::map<std::string, records::ViewBounds>>(),
      .tab_splits = make_shared_member<std::map<std::string, records::TabSplit>>(),
      .drag_window = make_shared_member<std::optional<std::string>>(),
      .drag_tab_id = make_shared_member<std::optional<std::string>>(),
      .drag_target_tab_id = make_shared_member<std::optional<std::string>>(),
      .recently_closed = make_shared_member<std::vector<records::SessionTab>>(),
      .session_path = make_shared_member<std::optional<std::filesystem::path>>(),
      .session_save_scheduled = std::make_shared<std::atomic<bool>>(false),
      .session_snapshots = std::make_shared<SessionSnapshotOrder>(),
      .writes = std::make_shared<WriteQueue>(),
      .database = std::make_shared<database::DatabaseSlot>(),
      .history = make_shared_member<std::vector<records::HistoryEntry>>(),
      .history_refresh_scheduled = std::make_shared<std::atomic<bool>>(false),
      .filter_settings = make_shared_member<std::optional<records::FilterSettings>>(),
      .filter_settings_path = make_shared_member<std::optional<std::filesystem::path>>(),
      .downloads = make_shared_member<std::vector<records::DownloadRecord>>(),
      .next_download_id = std::make_shared<std::atomic<std::uint64_t>>(0),
      .launch_request = make_shared_member<std::optional<records::LaunchRequest>>(),
      .activity_gate = std::make_shared<ActivityGate>(),
  };
}

// fetch_add returns the value before the addition, so concurrent callers get different numbers: at
// 4, one takes 5 and the next 6.
std::uint64_t take_next_id(const BrowserState& state) { return state.next_id->fetch_add(1) + 1; }

void raise_next_id(const BrowserState& state, std::uint64_t number) {
  auto current = state.next_id->load();
  // A failed exchange reloads current, so the loop also ends once another thread has raised the
  // counter far enough. From 3 with number 7 it becomes 7; from 9 it stays 9.
  while (current < number && !state.next_id->compare_exchange_weak(current, number)) {
  }
}

std::uint64_t take_next_download_id(const BrowserState& state) {
  return state.next_download_id->fetch_add(1) + 1;
}

}  // namespace zelo::browser

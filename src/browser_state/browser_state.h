#pragma once

// The central state of the browser, shared by the event-loop thread, the
// command tasks and the download watchers.
//
// Every member is a shared handle of its own, so a copy of `BrowserState` is
// cheap and sees and changes the same state as the original (the hooks of
// tab webviews and of browser windows keep such copies). Each member that
// changes has its own lock; the counters and the flag are atomics.
//
// Lock order, where an operation holds several members at once:
//   tab_splits -> settings_open_windows -> tabs -> view_bounds
//   tabs -> recently_closed
// Nobody takes `tabs` while holding `view_bounds` or `recently_closed`.
// The locks are not re-entrant.
//
// A lock whose holder ended abnormally is poisoned (see guarded.h); callers
// then report the member with the sentence listed next to it below.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/guarded.h"
#include "browser_state/database/connection.h"
#include "records/browser_tab.h"
#include "records/download.h"
#include "records/filter_settings.h"
#include "records/history.h"
#include "records/launch_request.h"
#include "records/session.h"
#include "records/tab_split.h"

namespace zelo::browser {

class ActivityGate;
class WriteQueue;

// Sentences for members that cannot be used.
inline constexpr std::string_view kBrowserStateUnavailable = "Browser state is unavailable";
inline constexpr std::string_view kBrowserStateUnavailableShort = "Browser state unavailable";
inline constexpr std::string_view kBrowserBoundsUnavailable = "Browser bounds are unavailable";
inline constexpr std::string_view kSplitStateUnavailable = "Split state is unavailable";
inline constexpr std::string_view kSessionPathUnavailable = "Session path is unavailable";
inline constexpr std::string_view kHistoryUnavailable = "History is unavailable";
inline constexpr std::string_view kFilterSettingsUnavailable = "Filter settings are unavailable";
inline constexpr std::string_view kFilterSettingsNotInitialized = "Filter settings are not initialized";
inline constexpr std::string_view kFilterSettingsPathUnavailable = "Filter settings path is unavailable";
inline constexpr std::string_view kDownloadsUnavailable = "Downloads are unavailable";
inline constexpr std::string_view kLaunchRequestUnavailable = "Launch request is unavailable";

template <typename T>
using Shared = std::shared_ptr<Guarded<T>>;

// The order of the session file's snapshots (session/session_file.h): each is
// numbered while `tabs` is held, so the numbers follow the changes they hold,
// and a snapshot older than the one in the file is never written over it.
struct SessionSnapshotOrder {
  std::atomic<std::uint64_t> taken{0};    // the number of the latest snapshot taken
  std::atomic<std::uint64_t> written{0};  // the number of the snapshot the file holds
};

struct BrowserState {
  // Every tab of every browser window, in tab-strip order.
  // Poisoned: "Browser state is unavailable" (the zoom action: "Browser state unavailable").
  Shared<std::vector<records::BrowserTab>> tabs;
  // Whether website tabs show the browser's own context menu.
  std::shared_ptr<std::atomic<bool>> custom_context_menu_enabled;
  // The last number handed out for tab ids and browser-window labels.
  std::shared_ptr<std::atomic<std::uint64_t>> next_id;
  // Browser windows whose settings view is open.
  // Poisoned: "Browser state unavailable" when stored into, "Browser state is unavailable" when read.
  Shared<std::set<std::string>> settings_open_windows;
  // Each window's tab area as its UI last reported it. Poisoned: "Browser bounds are unavailable".
  Shared<std::map<std::string, records::ViewBounds>> view_bounds;
  // The split view of each window. Poisoned: "Split state is unavailable"
  // (the layout of tab webviews: "Browser state is unavailable").
  Shared<std::map<std::string, records::TabSplit>> tab_splits;
  // The tab drag under way. Poisoned: "Browser state is unavailable".
  Shared<std::optional<std::string>> drag_window;
  Shared<std::optional<std::string>> drag_tab_id;
  Shared<std::optional<std::string>> drag_target_tab_id;
  // Recently closed tabs, most recent first, at most 20, no private tab.
  // Poisoned: "Browser state is unavailable".
  Shared<std::vector<records::SessionTab>> recently_closed;
  // The path of session.json; while missing the session is not written.
  // Poisoned: "Session path is unavailable".
  Shared<std::optional<std::filesystem::path>> session_path;
  // Set while a save that pages asked for is waiting to be written.
  std::shared_ptr<std::atomic<bool>> session_save_scheduled;
  std::shared_ptr<SessionSnapshotOrder> session_snapshots;
  // The ordered queue of the writes that commands and pages cause, run off
  // the event-loop thread (browser_state/write_queue.h).
  std::shared_ptr<WriteQueue> writes;
  // The one database connection. Poisoned or missing: "Browser database is unavailable".
  std::shared_ptr<database::DatabaseSlot> database;
  // The newest history visits, at most 10,000, newest first. Poisoned: "History is unavailable".
  Shared<std::vector<records::HistoryEntry>> history;
  // Set while a refresh of `history` is waiting to run.
  std::shared_ptr<std::atomic<bool>> history_refresh_scheduled;
  // Poisoned: "Filter settings are unavailable"; missing: "Filter settings are not initialized".
  Shared<std::optional<records::FilterSettings>> filter_settings;
  // Poisoned or missing: "Filter settings path is unavailable".
  Shared<std::optional<std::filesystem::path>> filter_settings_path;
  // Every download of this run, newest first. Poisoned: "Downloads are unavailable".
  Shared<std::vector<records::DownloadRecord>> downloads;
  // The last number handed out for download ids.
  std::shared_ptr<std::atomic<std::uint64_t>> next_download_id;
  // The launch request of the first start until the UI takes it.
  // Poisoned: "Launch request is unavailable".
  Shared<std::optional<records::LaunchRequest>> launch_request;
  // The user-activity gate of the page-action guard, with its own lock,
  // never held together with another (browser_state/activity_gate.h).
  std::shared_ptr<ActivityGate> activity_gate;

  // A new state with every member at its initial value.
  static BrowserState create();
};

// The next number of `next_id`: the previous value plus one (1 at a fresh start).
std::uint64_t take_next_id(const BrowserState& state);
// Raises `next_id` to at least `number`, so later numbers continue above it.
void raise_next_id(const BrowserState& state, std::uint64_t number);
// The next number of `next_download_id` (1 for the first download).
std::uint64_t take_next_download_id(const BrowserState& state);

}  // namespace zelo::browser

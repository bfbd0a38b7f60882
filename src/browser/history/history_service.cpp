#include "browser/history/history_service.h"

#include <future>
#include <iostream>
#include <thread>
#include <utility>

#include "browser_state/database/history_store.h"
#include "browser_state/events/emit.h"
#include "browser_state/events/event_names.h"
#include "browser_state/write_queue.h"
#include "menu/bookmark_history_menus.h"
#include "records/history_json.h"
#include "url/address.h"

namespace zelo::browser {
namespace {

// The History menu follows the new list on the main thread, where menus
// live; only the pages the menu shows travel there. Posted, never waited
// for: the main thread may be waiting for the write queue.
void refill_history_menu_soon(shell::Application& app,
                              const std::vector<records::HistoryEntry>& newest_first) {
  app.post_to_main([&app, pages = menu::history_menu_pages(newest_first)] {
    (void)menu::refill_history_menu(app, pages);
  });
}

enum class Emit { kWhenChanged, kAlways };

// Re-reads the list and, when it differs from the cache (or always), replaces
// the cache and tells the windows. True when the windows were told. Runs in
// the write queue, so it sees every write queued before it and nothing
// clears the history meanwhile.
bool reload_history(shell::Application& app, const BrowserState& state, Emit emit) {
  auto entries = load_history(state);
  if (!entries) return false;
  std::string payload;
  {
    auto history = state.history->lock();
    if (!history) return false;
    if (emit == Emit::kWhenChanged && **history == *entries) return false;
    payload = records::serialize_history_entries(*entries);
    refill_history_menu_soon(app, *entries);
    **history = std::move(entries).value();
  }
  emit_to_browser_windows(app, kHistoryChangedEvent, payload);
  return true;
}

// Runs `work` in the write queue, behind everything queued before it, and
// waits for its answer.
template <typename Work>
auto run_in_write_queue(shell::Application& app, const BrowserState& state, Work work) {
  using Answer = decltype(work());
  auto answer = std::make_shared<std::promise<Answer>>();
  std::future<Answer> done = answer->get_future();
  state.writes->enqueue(app.tasks(), [answer, work = std::move(work)]() mutable {
    answer->set_value(work());
  });
  return done.get();
}

}  // namespace

Result<std::vector<records::HistoryEntry>> read_history(const BrowserState& state,
                                                        const std::optional<std::string>& query) {
  return database::with_database(*state.database, [&](database::Connection& connection) {
    return database::search_history_entries(connection, query, database::kHistoryListLimit);
  });
}

Result<std::vector<records::HistoryEntry>> load_history(const BrowserState& state) {
  return read_history(state, std::nullopt);
}

void emit_history_changed(shell::Application& app, const std::vector<records::HistoryEntry>& entries) {
  emit_to_browser_windows(app, kHistoryChangedEvent, records::serialize_history_entries(entries));
}

void refresh_history_soon(shell::Application& app, const BrowserState& state) {
  if (state.history_refresh_scheduled->exchange(true)) return;
  app.tasks().spawn([&app, state] {
    std::this_thread::sleep_for(kHistoryRefreshDelay);
    state.writes->enqueue(app.tasks(), [&app, state] {
      // Cleared before the list is read: a change made while it is read
      // schedules the next refresh.
      state.history_refresh_scheduled->store(false);
      (void)reload_history(app, state, Emit::kWhenChanged);
    });
  });
}

void refresh_history(shell::Application& app, const BrowserState& state) {
  run_in_write_queue(app, state, [&app, state] { return reload_history(app, state, Emit::kAlways); });
}

void record_history_visit(shell::Application& app, const BrowserState& state,
                          std::string_view url, std::string_view title) {
  const std::int64_t visited_at = database::unix_seconds_now();
  state.writes->enqueue(app.tasks(), [&app, state, url = std::string(url), title = std::string(title),
                                      visited_at] {
    auto stored = database::with_database(*state.database, [&](database::Connection& connection) {
      return database::insert_history_visit(connection, url::without_credentials(url), title,
                                            visited_at);
    });
    if (!stored) {
      std::cerr << "could not record browsing history: " << stored.message() << "\n";
      return;
    }
    refresh_history_soon(app, state);
  });
}

void update_history_title(shell::Application& app, const BrowserState& state,
                          std::string_view url, std::string_view title) {
  // A newer title of the same page replaces one still waiting to be written.
  std::string key = "title " + std::string(url);
  state.writes->enqueue_replacing(
      app.tasks(), std::move(key),
      [&app, state, url = std::string(url), title = std::string(title)] {
        auto updated = database::with_database(*state.database, [&](database::Connection& connection) {
          return database::update_latest_visit_title(connection, url::without_credentials(url), title);
        });
        if (updated) refresh_history_soon(app, state);
      });
}

Result<void> delete_all_history(shell::Application& app, const BrowserState& state) {
  auto deleted = database::with_database(*state.database, [](database::Connection& connection) {
    return database::clear_history_visits(connection);
  });
  if (!deleted) return deleted;
  {
    auto history = state.history->lock();
    if (!history) return Error(std::string(kHistoryUnavailable));
    (*history)->clear();
  }
  emit_history_changed(app, {});
  return {};
}

std::optional<records::HistoryEntry> history_entry_for_menu(database::Connection& connection,
                                                            std::int64_t visit_id) {
  auto entry = database::history_visit_by_id(connection, visit_id);
  if (!entry) return std::nullopt;
  return std::move(entry).value();
}

}  // namespace zelo::browser

#include "browser/history/history_service.h"

#include <iostream>

#include "browser/database/history_store.h"
#include "browser/events/emit.h"
#include "browser/events/event_names.h"
#include "menu/bookmark_history_menus.h"
#include "records/history_json.h"
#include "url/address.h"

namespace zelo::browser {
namespace {

// Re-reads the list, replaces the cache, tells the windows and refills the
// menus. Each step takes its own lock; a failed read changes nothing, and a
// failed menu rebuild is dropped.
void refresh_history(shell::Application& app, const BrowserState& state) {
  auto entries = load_history(state);
  if (!entries) return;
  if (auto history = state.history->lock()) **history = *entries;
  emit_history_changed(app, *entries);
  (void)menu::refill_history_menu(app, *entries);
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

void record_history_visit(shell::Application& app, const BrowserState& state,
                          std::string_view url, std::string_view title) {
  std::int64_t visited_at = database::unix_seconds_now();
  auto stored = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::insert_history_visit(connection, url::without_credentials(url), title,
                                          visited_at);
  });
  if (!stored) {
    std::cerr << "could not record browsing history: " << stored.message() << "\n";
    return;
  }
  refresh_history(app, state);
}

void update_history_title(shell::Application& app, const BrowserState& state,
                          std::string_view url, std::string_view title) {
  auto updated = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::update_latest_visit_title(connection, url::without_credentials(url), title);
  });
  if (!updated) return;
  refresh_history(app, state);
}

Result<void> delete_all_history(shell::Application& app, const BrowserState& state) {
  auto cleared = database::with_database(*state.database, [](database::Connection& connection) {
    return database::clear_history_visits(connection);
  });
  if (!cleared) return cleared;
  {
    auto history = state.history->lock();
    if (!history) return Error(std::string(kHistoryUnavailable));
    (*history)->clear();
  }
  emit_history_changed(app, {});
  return menu::refill_history_menu(app, {});
}

std::optional<records::HistoryEntry> history_entry_for_menu(database::Connection& connection,
                                                            std::int64_t visit_id) {
  auto entry = database::history_visit_by_id(connection, visit_id);
  if (!entry) return std::nullopt;
  return std::move(entry).value();
}

}  // namespace zelo::browser

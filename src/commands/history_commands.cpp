/*
 * Keeps the stored history, its in-memory copy, the browser windows and the menus in step. The
 * database is changed first in every case; the cache, the event and the menus follow only if that
 * succeeded. New visits and titles go through refresh_history, which reads the list again, while
 * clearing goes through delete_history_and_tell, which needs no second read because the result is
 * known to be empty. The command functions test the caller's label, whereas the recording
 * functions and load_history do not.
 */
#include "commands/history_commands.h"

#include <iostream>

#include "browser/database/history_store.h"
#include "browser/tabs/labels.h"
#include "menu/bookmark_history_menus.h"
#include "records/history_json.h"
#include "url/address.h"

namespace zelo::commands {
namespace {

constexpr std::string_view kHistoryOnlyForUi = "History is only available to the trusted browser UI";
constexpr std::string_view kHistoryClearOnlyFromUi = "History can only be cleared from the trusted browser UI";
constexpr std::string_view kBrowsingDataClearOnlyFromUi =
    "Browsing data can only be cleared from the trusted browser UI";
constexpr std::string_view kTabWebviewPrefix = "page-";

// The one read path for the full list, searches and cache refreshes, so all of them share the same
// entry limit. Callers must not already hold the database lock, since with_database takes it.
Result<std::vector<records::HistoryEntry>> read_history(const browser::BrowserState& state,
                                                        const std::optional<std::string>& query) {
  return database::with_database(*state.database, [&](database::Connection& connection) {
    return database::search_history_entries(connection, query, database::kHistoryListLimit);
  });
}

// Re-reads the list, replaces the cache, tells the windows and refills the
// menus. Each step takes its own lock; a failed read changes nothing, and a
// failed menu rebuild is dropped.
void refresh_history(shell::Application& app, const browser::BrowserState& state) {
  auto entries = load_history(state);
  // Leaving here keeps the previous cache, and the windows and menus keep showing the list they
  // have.
  if (!entries) return;
  // The guard lives only as long as this statement, so the lock is free again before the event is
  // sent. If the lock cannot be had, only the cache is skipped; the windows still get the fresh
  // list.
  if (auto history = state.history->lock()) **history = *entries;
  emit_history_changed(app, *entries);
  (void)menu::rebuild_bookmark_history_menus(app, state);
}

// The deletion and what follows it, shared by both clearing commands; a
// failed menu rebuild is their answer although everything else is done.
Result<void> delete_history_and_tell(shell::Application& app, const browser::BrowserState& state) {
  auto cleared = database::with_database(*state.database, [](database::Connection& connection) {
    return database::clear_history_visits(connection);
  });
  // The cache is emptied only after the rows are gone, so a failed deletion leaves the cached list
  // matching the database.
  if (!cleared) return cleared;
  {
    auto history = state.history->lock();
    if (!history) return Error(std::string(browser::kHistoryUnavailable));
    (*history)->clear();
  }
  // An empty list makes the windows drop their entries without another database read.
  emit_history_changed(app, {});
  return menu::rebuild_bookmark_history_menus(app, state);
}

}  // namespace

Result<std::vector<records::HistoryEntry>> get_history(std::string_view caller,
                                                       const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kHistoryOnlyForUi));
  return read_history(state, std::nullopt);
}

Result<std::vector<records::HistoryEntry>> search_history(std::string_view caller,
                                                          const browser::BrowserState& state,
                                                          const std::string& query) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kHistoryOnlyForUi));
  // The query is wrapped in an optional here, so even an empty string reaches the database search
  // as a query and not as an absent one.
  return read_history(state, query);
}

Result<void> clear_history(shell::Application& app, std::string_view caller,
                           const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kHistoryClearOnlyFromUi));
  return delete_history_and_tell(app, state);
}

Result<void> clear_browsing_data(shell::Application& app, std::string_view caller,
                                 const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kBrowsingDataClearOnlyFromUi));
  // Every tab webview of every window, private ones included. The engine
  // removes the data later; a failure there cannot change this answer, so it
  // is only written to standard error.
  for (const auto& window : app.windows()) {
    for (const auto& webview : window->child_webviews()) {
      const std::string& label = webview->label();
      // Comparing at most the first five characters also works for shorter labels: "main" has
      // four, compares unequal to "page-" and is skipped, while "page-7" passes.
      if (label.compare(0, kTabWebviewPrefix.size(), kTabWebviewPrefix) != 0) continue;
      // The callback may run after the loop has ended, so it keeps its own copy of the label for
      // the message.
      webview->clear_browsing_data([label](Result<void> outcome) {
        if (!outcome) {
          std::cerr << "could not clear website data of " << label << ": " << outcome.message() << "\n";
        }
      });
    }
  }
  // The deletion does not wait for the webviews, so the history can be empty while the engine is
  // still removing website data.
  return delete_history_and_tell(app, state);
}

Result<std::vector<records::HistoryEntry>> load_history(const browser::BrowserState& state) {
  return read_history(state, std::nullopt);
}

void emit_history_changed(shell::Application& app, const std::vector<records::HistoryEntry>& entries) {
  // The list is serialized once, before the loop, and every window receives the same text.
  std::string payload = records::serialize_history_entries(entries);
  for (const auto& window : app.windows()) {
    const std::string& label = window->label();
    // Windows whose label fails the trust test are passed over, so the history is not sent to
    // them.
    if (browser::is_trusted_browser_label(label)) (void)app.emit_to(label, kHistoryChangedEvent, payload);
  }
}

void record_history_visit(shell::Application& app, const browser::BrowserState& state,
                          std::string_view url, std::string_view title) {
  // The time is taken before the database is asked for, so waiting for its lock does not make the
  // visit look later than it was.
  std::int64_t visited_at = database::unix_seconds_now();
  auto stored = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::insert_history_visit(connection, url::without_credentials(url), title,
                                          visited_at);
  });
  if (!stored) {
    std::cerr << "could not record browsing history: " << stored.message() << "\n";
    // Nothing was stored, so the cached list is still right and no refresh is needed.
    return;
  }
  refresh_history(app, state);
}

void update_history_title(shell::Application& app, const browser::BrowserState& state,
                          std::string_view url, std::string_view title) {
  auto updated = database::with_database(*state.database, [&](database::Connection& connection) {
    // Visits are stored with credentials removed, so the URL must be stripped in the same way here
    // or it would not match the stored row.
    return database::update_latest_visit_title(connection, url::without_credentials(url), title);
  });
  if (!updated) return;
  refresh_history(app, state);
}

// Takes an open connection instead of the browser state because its caller already holds the
// database lock; going through with_database here would ask for that lock a second time.
std::optional<records::HistoryEntry> history_entry_for_menu(database::Connection& connection,
                                                            std::int64_t visit_id) {
  auto entry = database::history_visit_by_id(connection, visit_id);
  if (!entry) return std::nullopt;
  return std::move(entry).value();
}

}  // namespace zelo::commands

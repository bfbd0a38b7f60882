/*
 * Opens the browser database at start-up and returns it together with the newest history entries.
 * The legacy entries are offered to the migration before the history is read, so visits imported
 * on this start are already in the returned list.
 */
#include "browser_state/database/startup.h"

#include "browser_state/database/history_store.h"
#include "browser_state/database/legacy_history.h"
#include "browser_state/database/migrations.h"

namespace zelo::database {

Result<OpenedStore> open_store_at_startup(const std::filesystem::path& data_directory) {
  auto connection = open_browser_database(browser_database_path(data_directory));
  if (!connection) return std::move(connection).error();
  auto legacy = load_legacy_history(data_directory / kLegacyHistoryFileName);
  if (auto migrated = migrate_legacy_json_history(*connection, legacy); !migrated) {
    return std::move(migrated).error();
  }
  auto history = search_history_entries(*connection, std::nullopt, kHistoryListLimit);
  if (!history) return std::move(history).error();
  return OpenedStore{std::move(connection).value(), std::move(history).value()};
}

}  // namespace zelo::database

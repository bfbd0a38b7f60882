/*
 * Brings history and bookmarks from their former storage into the database, each at most once. A
 * flag row in `metadata` marks an import as settled. It is written in the same transaction as the
 * imported rows, so a failure leaves neither behind and the next call tries again. The flag is
 * also set when there was nothing to import or the table already held rows.
 */
#include "browser_state/database/migrations.h"

namespace zelo::database {
namespace {

// True when the flag's row exists, whatever its value.
Result<bool> flag_is_set(Connection& connection, std::string_view query) {
  auto statement = Statement::prepare(connection, query);
  if (!statement) return std::move(statement).error();
  return statement->step();
}

Result<std::int64_t> single_integer(Connection& connection, std::string_view query) {
  auto statement = Statement::prepare(connection, query);
  if (!statement) return std::move(statement).error();
  auto stepped = statement->step();
  if (!stepped) return std::move(stepped).error();
  if (!*stepped) return Error("Query returned no rows");
  return statement->integer(0);
}

}  // namespace

// Only URL, title and time are carried over. The id stays at its default, as the later insert
// names no id and lets SQLite assign it.
std::vector<records::HistoryEntry> convert_legacy_history(std::vector<records::LegacyHistoryEntry> entries) {
  std::vector<records::HistoryEntry> converted;
  converted.reserve(entries.size());
  for (records::LegacyHistoryEntry& entry : entries) {
    records::HistoryEntry out;
    out.url = std::move(entry.url);
    out.title = std::move(entry.title);
    out.visited_at = entry.visited_at;
    converted.push_back(std::move(out));
  }
  return converted;
}

Result<void> migrate_legacy_json_history(Connection& connection,
                                         const std::vector<records::HistoryEntry>& entries) {
  auto migrated =
      flag_is_set(connection, "SELECT value FROM metadata WHERE key = 'legacy_json_history_migrated'");
  if (!migrated) return std::move(migrated).error();
  if (*migrated) return {};
  return run_in_transaction(connection, [&]() -> Result<void> {
    auto has_visits = single_integer(connection, "SELECT EXISTS(SELECT 1 FROM history_visits)");
    if (!has_visits) return std::move(has_visits).error();
    if (*has_visits == 0 && !entries.empty()) {
      auto insert = Statement::prepare(
          connection, "INSERT INTO history_visits(url, title, visited_at) VALUES (?1, ?2, ?3)");
      if (!insert) return std::move(insert).error();
      // Lists order visits by id, highest first, so the file's first entry must be inserted last.
      // A file holding A, B, C is inserted as C = 1, B = 2, A = 3 in an empty table with fresh
      // ids, and is listed as A, B, C again.
      for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        // SQLite refuses new bindings on a statement that has been stepped and not reset, so this
        // has to come before the binds in each round.
        insert->reset();
        // Visit times beyond the 64-bit signed range keep their bits, as
        // the file's unsigned value is stored as a signed integer.
        insert->bind_text(1, entry->url)
            .bind_text(2, entry->title)
            .bind_int64(3, static_cast<std::int64_t>(entry->visited_at));
        // Returning the error from the body makes `run_in_transaction` roll back the visits
        // inserted so far.
        if (auto done = insert->run(); !done) return done;
      }
    }
    return connection.execute(
        "INSERT OR REPLACE INTO metadata(key, value) VALUES ('legacy_json_history_migrated', '1')");
  });
}

Result<std::vector<BookmarkNode>> migrate_localstorage_bookmarks(
    Connection& connection, const std::vector<BookmarkNode>& legacy_bookmarks) {
  auto migrated = flag_is_set(
      connection, "SELECT value FROM metadata WHERE key = 'localstorage_bookmarks_migrated'");
  if (!migrated) return std::move(migrated).error();
  if (!*migrated) {
    auto count = single_integer(connection, "SELECT COUNT(*) FROM bookmarks");
    if (!count) return std::move(count).error();
    auto stored = run_in_transaction(connection, [&]() -> Result<void> {
      // Bookmarks already in the table win: the legacy ones are then left out, yet the flag below
      // is still written.
      if (!legacy_bookmarks.empty() && *count == 0) {
        if (auto inserted = insert_bookmark_nodes(connection, legacy_bookmarks, std::nullopt); !inserted) {
          return inserted;
        }
      }
      return connection.execute(
          "INSERT OR REPLACE INTO metadata(key, value) VALUES ('localstorage_bookmarks_migrated', '1')");
    });
    if (!stored) return std::move(stored).error();
  }
  // The answer is read from the database on both paths, so once the flag is set the passed
  // bookmarks have no influence on it.
  return load_bookmark_tree(connection);
}

}  // namespace zelo::database

/*
 * Stores visits and answers the history lists from them. The three SELECTs return the same five
 * columns in the same order, so one row reader serves the single lookup and both lists. Inserting
 * a visit reads it back through the lookup, which gives the caller the assigned id and any stored
 * icon. Search text becomes an escaped LIKE pattern before it is bound.
 */
#include "browser_state/database/history_store.h"

#include <algorithm>

#include "text/utf8.h"
#include "text/white_space.h"

namespace zelo::database {
namespace {

// The column order is a contract with `read_history_row`, which reads by index. The LEFT JOIN
// keeps visits whose page has no icon row; their data_url is then NULL.
constexpr std::string_view kVisitById =
    "SELECT h.id, h.url, h.title, h.visited_at, f.data_url\n"
    "                 FROM history_visits h LEFT JOIN favicons f ON f.page_url = h.url WHERE h.id = ?1";

// The inner query keeps a visit only if it has the highest id for its URL. With visits 1 = a, 2 =
// b, 3 = a the answer is 3, 2. The limit therefore counts distinct URLs, not visits.
constexpr std::string_view kRecentEntries =
    "SELECT h.id, h.url, h.title, h.visited_at, f.data_url\n"
    "                 FROM history_visits h\n"
    "                 LEFT JOIN favicons f ON f.page_url = h.url\n"
    "                 WHERE h.id = (SELECT MAX(recent.id) FROM history_visits recent WHERE recent.url = h.url)\n"
    "                 ORDER BY h.id DESC LIMIT ?1";

// A NULL ?1 makes the first test true and so switches the filter off. Repeated visits to one URL
// all stay in the answer, unlike in the recent list.
constexpr std::string_view kSearchEntries =
    "SELECT h.id, h.url, h.title, h.visited_at, f.data_url\n"
    "                 FROM history_visits h LEFT JOIN favicons f ON f.page_url = h.url\n"
    "                 WHERE (?1 IS NULL OR h.title LIKE ?1 ESCAPE '\\' COLLATE NOCASE OR h.url LIKE ?1 ESCAPE '\\' COLLATE NOCASE)\n"
    "                 ORDER BY h.id DESC LIMIT ?2";

// Fills `entry` from the current row, each text copied once into its place.
Result<void> read_history_row(const Statement& row, HistoryEntry& entry) {
  auto id = row.integer(0);
  if (!id) return std::move(id).error();
  entry.id = std::to_string(*id);
  if (auto url = row.read_text(1, entry.url); !url) return url;
  if (auto title = row.read_text(2, entry.title); !title) return title;
  auto visited_at = row.integer(3);
  if (!visited_at) return std::move(visited_at).error();
  // The column is signed and the field unsigned: a negative time becomes 0 here, where a plain
  // cast would turn -1 into the largest 64-bit value.
  entry.visited_at = *visited_at > 0 ? static_cast<std::uint64_t>(*visited_at) : 0;
  return row.read_optional_text(4, entry.favicon);
}

// Every row of `statement`, which answers at most `limit` rows.
Result<std::vector<HistoryEntry>> read_entries(Statement& statement, std::int64_t limit) {
  // `limit` only sizes the reservation here; the statement's own LIMIT decides how many rows
  // arrive. The clamp keeps a negative or huge value from becoming an enormous allocation.
  std::vector<HistoryEntry> entries;
  // Room for the whole answer up front (a list is at most 10,000 entries):
  // growing the vector would move every entry built so far, again and again.
  entries.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(limit, 0, kHistoryListLimit)));
  for (;;) {
    auto stepped = statement.step();
    if (!stepped) return std::move(stepped).error();
    if (!*stepped) return entries;
    // The entry is added first and filled in place. If a column fails to read, the whole list is
    // dropped with the error, so a half-filled entry never reaches the caller.
    if (auto read = read_history_row(statement, entries.emplace_back()); !read) {
      return std::move(read).error();
    }
  }
}

}  // namespace

Result<HistoryEntry> insert_history_visit(Connection& connection, std::string_view url,
                                          std::string_view title, std::int64_t visited_at) {
  auto statement = Statement::prepare(
      connection, "INSERT INTO history_visits(url, title, visited_at) VALUES (?1, ?2, ?3)");
  if (!statement) return std::move(statement).error();
  statement->bind_text(1, url).bind_text(2, title).bind_int64(3, visited_at);
  if (auto done = statement->run(); !done) return std::move(done).error();
  // The last row id belongs to the connection, so no other insert may run on it between the two
  // steps; the database lock held by the caller ensures this.
  return history_visit_by_id(connection, connection.last_insert_rowid());
}

Result<HistoryEntry> history_visit_by_id(Connection& connection, std::int64_t id) {
  auto statement = Statement::prepare(connection, kVisitById);
  if (!statement) return std::move(statement).error();
  statement->bind_int64(1, id);
  auto stepped = statement->step();
  if (!stepped) return std::move(stepped).error();
  // An unknown id is an error here, since the return type has no way to say "no such visit".
  if (!*stepped) return Error("Query returned no rows");
  HistoryEntry entry;
  if (auto read = read_history_row(*statement, entry); !read) return std::move(read).error();
  return entry;
}

Result<std::vector<HistoryEntry>> recent_history_entries(Connection& connection, std::int64_t limit) {
  auto statement = Statement::prepare(connection, kRecentEntries);
  if (!statement) return std::move(statement).error();
  statement->bind_int64(1, limit);
  return read_entries(*statement, limit);
}

Result<std::vector<HistoryEntry>> search_history_entries(Connection& connection,
                                                         const std::optional<std::string>& query,
                                                         std::int64_t limit) {
  auto statement = Statement::prepare(connection, kSearchEntries);
  if (!statement) return std::move(statement).error();
  if (query) {
    statement->bind_text(1, history_search_pattern(*query));
  } else {
    statement->bind_null(1);
  }
  statement->bind_int64(2, limit);
  return read_entries(*statement, limit);
}

Result<void> update_latest_visit_title(Connection& connection, std::string_view url,
                                       std::string_view title) {
  // The inner query picks one id, so older visits to the same URL keep the titles they were stored
  // with.
  auto statement = Statement::prepare(
      connection,
      "UPDATE history_visits SET title = ?1 WHERE id = (SELECT id FROM history_visits WHERE url = "
      "?2 ORDER BY id DESC LIMIT 1)");
  if (!statement) return std::move(statement).error();
  statement->bind_text(1, title).bind_text(2, url);
  return statement->run();
}

Result<void> clear_history_visits(Connection& connection) {
  // Only visits go: the icon rows stay, and so does the migration flag in `metadata`, which keeps
  // the legacy import from refilling the table later.
  return connection.execute("DELETE FROM history_visits");
}

// For example, " 50%_a " is trimmed to "50%_a" and becomes "%50\%\_a%". A query that is empty
// after trimming gives "%%", which matches any text.
std::string history_search_pattern(std::string_view query) {
  // Queries reach the store as UI text; anything not UTF-8 is repaired the
  // same way the binding would repair it, so trimming sees characters.
  std::string valid = text::to_well_formed_utf8(query);
  std::string_view trimmed = text::trim_white_space(valid);
  std::string pattern = "%";
  pattern.reserve(trimmed.size() + 8);
  for (char c : trimmed) {
    // The escape character must match the ESCAPE clause in `kSearchEntries`. Going byte by byte is
    // enough, because in UTF-8 the bytes of a multi-byte character never equal an ASCII one.
    if (c == '\\' || c == '%' || c == '_') pattern += '\\';
    pattern += c;
  }
  pattern += '%';
  return pattern;
}

}  // namespace zelo::database

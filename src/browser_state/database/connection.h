#pragma once

// The browser database: one SQLite connection, opened once per process and
// shared behind a mutex. Every statement is prepared per call from constant
// SQL with positional parameters; values are only ever bound, never spliced
// into SQL text. Failures carry SQLite's own message for the connection.

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/guarded.h"
#include "base/result.h"

namespace zelo::database {

inline constexpr std::string_view kDatabaseUnavailable = "Browser database is unavailable";

class Connection {
 public:
  explicit Connection(sqlite3* handle) : handle_(handle) {}
  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  ~Connection();

  sqlite3* handle() const { return handle_; }
  // SQLite's message for the last failure on this connection.
  std::string error_message() const;
  // True while a transaction is open (SQLite is not in autocommit mode).
  bool in_transaction() const;
  std::int64_t last_insert_rowid() const;

  // Runs one constant statement without parameters; result rows are ignored.
  Result<void> execute(std::string_view sql);

  // Takes over what SQLite does after each commit in WAL mode: `grown` is
  // called on the committing thread with the number of pages in the log,
  // and the connection no longer checkpoints by itself.
  void set_log_listener(std::function<void(int pages)> grown);

 private:
  sqlite3* handle_;
  std::unique_ptr<std::function<void(int)>> log_listener_;  // where SQLite's hook finds it
};

// One prepared statement, finalised when it goes out of scope. Binding
// failures are kept and reported by the next `step`.
class Statement {
 public:
  static Result<Statement> prepare(Connection& connection, std::string_view sql);
  Statement(Statement&& other) noexcept;
  Statement& operator=(Statement&&) = delete;
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;
  ~Statement();

  // Text is bound as UTF-8; byte sequences that are not UTF-8 are replaced
  // by U+FFFD so that every stored text can be read back.
  Statement& bind_text(int index, std::string_view text);
  Statement& bind_optional_text(int index, const std::optional<std::string>& text);
  Statement& bind_int64(int index, std::int64_t value);
  Statement& bind_null(int index);

  // Steps once: true when a row is available, false when the statement is done.
  Result<bool> step();
  // Steps until the statement is done, ignoring rows.
  Result<void> run();
  // Makes the statement ready to run again with new values.
  void reset();

  // Column readers with type checks (the access layer's own sentences).
  // Text must be valid UTF-8: SQLite keeps whatever bytes an older program
  // or another tool stored, so every text is checked as it is read.
  Result<std::string> text(int column) const;
  Result<std::optional<std::string>> optional_text(int column) const;
  Result<std::int64_t> integer(int column) const;
  // The same readers writing into an existing record's field, so that a row
  // is copied once, from SQLite's buffer straight into its place.
  Result<void> read_text(int column, std::string& out) const;
  Result<void> read_optional_text(int column, std::optional<std::string>& out) const;

 private:
  Statement(Connection& connection, sqlite3_stmt* statement)
      : connection_(&connection), statement_(statement) {}
  void note_bind(int code);

  Connection* connection_;
  sqlite3_stmt* statement_;
  std::optional<std::string> bind_error_;
};

// Runs `body` inside "BEGIN DEFERRED" ... "COMMIT". When the body or the
// commit fails and the connection is still inside the transaction, it is
// rolled back (a failing rollback is ignored) and the first error returned.
Result<void> run_in_transaction(Connection& connection, const std::function<Result<void>()>& body);

// Creates the missing parent folders, opens (or creates) the database with
// WAL journalling, enforced foreign keys and a 5 s busy timeout, and creates
// whatever part of the schema is missing. Its commits do not sync (WAL with
// synchronous=NORMAL: a crash may lose the last commits, never the
// database); its checkpoints still do.
Result<Connection> open_browser_database(const std::filesystem::path& path);

// Another connection to the database `open_browser_database` opened at
// `path`, with the same checks and busy timeout; it makes no folder and no
// schema.
Result<Connection> open_further_connection(const std::filesystem::path& path);

// The database path: ZELO_DATABASE_PATH when it is set to a non-empty value
// (an empty value would open a throw-away database), else `browser.sqlite`
// in the data folder.
std::filesystem::path browser_database_path(const std::filesystem::path& data_directory);

// The shared slot: empty until the set-up step stores the opened connection.
using DatabaseSlot = Guarded<std::optional<Connection>>;

// Takes the slot's lock and runs `operation` with the connection while it is
// held. A poisoned lock or an empty slot gives "Browser database is
// unavailable". The lock is released before this returns, so callers may go
// on to anything that takes it again.
template <typename Operation>
auto with_database(DatabaseSlot& slot, Operation&& operation)
    -> decltype(operation(std::declval<Connection&>())) {
  auto held = slot.lock();
  if (!held) return Error(std::string(kDatabaseUnavailable));
  std::optional<Connection>& connection = **held;
  if (!connection) return Error(std::string(kDatabaseUnavailable));
  return operation(*connection);
}

// Whole seconds since the UNIX epoch; 0 for a clock set before 1970.
std::int64_t unix_seconds(std::chrono::system_clock::time_point time);
std::int64_t unix_seconds_now();

}  // namespace zelo::database

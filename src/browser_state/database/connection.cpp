/*
 * Wraps SQLite connections and prepared statements, and opens the browser's database with its
 * schema. A statement is prepared on a connection, bound, stepped or run, read column by column,
 * and reset before it is bound again. A failed bind is remembered and comes out of the next step,
 * so binds can be chained without checks. Failures travel as Result values, many with SQLite's own
 * message. The connection must outlive its statements, since they fetch those messages through it.
 */
#include "browser_state/database/connection.h"

#include <cstdlib>
#include <system_error>

#include "files/file_io.h"
#include "text/utf8.h"

namespace zelo::database {
namespace {

// The schema: created when missing at every open, never altered.
constexpr std::string_view kSchema = R"sql(PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;
PRAGMA synchronous = NORMAL;
CREATE TABLE IF NOT EXISTS bookmarks (
  id TEXT PRIMARY KEY,
  parent_id TEXT REFERENCES bookmarks(id) ON DELETE CASCADE,
  position INTEGER NOT NULL,
  kind TEXT NOT NULL CHECK (kind IN ('bookmark', 'folder')),
  title TEXT NOT NULL,
  url TEXT,
  description TEXT
);
CREATE INDEX IF NOT EXISTS bookmarks_parent_order ON bookmarks(parent_id, position);
CREATE INDEX IF NOT EXISTS bookmarks_url ON bookmarks(url);
CREATE TABLE IF NOT EXISTS history_visits (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  url TEXT NOT NULL,
  title TEXT NOT NULL,
  visited_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS history_url_latest ON history_visits(url, id DESC);
CREATE INDEX IF NOT EXISTS history_visited_at ON history_visits(visited_at DESC, id DESC);
CREATE TABLE IF NOT EXISTS favicons (
  page_url TEXT PRIMARY KEY,
  icon_url TEXT NOT NULL,
  mime_type TEXT,
  data_url TEXT,
  updated_at INTEGER NOT NULL
);
CREATE TABLE IF NOT EXISTS metadata (
  key TEXT PRIMARY KEY,
  value TEXT NOT NULL
);
)sql";

// How long a call waits for another connection's lock before it fails as busy: 5 seconds.
constexpr int kBusyTimeoutMs = 5000;

// Column numbers count from 0. A null in a query for url alone gives "Column 0 (url) holds null
// where text is expected".
std::string column_type_error(sqlite3_stmt* statement, int column, std::string_view expected) {
  const char* type = "unknown";
  switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: type = "an integer"; break;
    case SQLITE_FLOAT: type = "a real number"; break;
    case SQLITE_TEXT: type = "text"; break;
    case SQLITE_BLOB: type = "a blob"; break;
    case SQLITE_NULL: type = "null"; break;
  }
  const char* name = sqlite3_column_name(statement, column);
  std::string text = "Column ";
  text += std::to_string(column);
  if (name != nullptr) {
    text += " (";
    text += name;
    text += ")";
  }
  text += " holds ";
  text += type;
  text += " where ";
  text += expected;
  text += " is expected";
  return text;
}

}  // namespace

Connection::Connection(Connection&& other) noexcept
    : handle_(std::exchange(other.handle_, nullptr)), log_listener_(std::move(other.log_listener_)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    // The old handle is closed before its listener is replaced, because the hook on that handle
    // points at the listener.
    if (handle_ != nullptr) sqlite3_close_v2(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
    log_listener_ = std::move(other.log_listener_);
  }
  return *this;
}

Connection::~Connection() {
  if (handle_ != nullptr) sqlite3_close_v2(handle_);
}

std::string Connection::error_message() const {
  const char* message = sqlite3_errmsg(handle_);
  return message != nullptr ? std::string(message) : std::string("unknown database error");
}

// SQLite leaves autocommit mode at BEGIN and returns to it at COMMIT or ROLLBACK, and also when it
// rolls back by itself after some errors.
bool Connection::in_transaction() const { return sqlite3_get_autocommit(handle_) == 0; }

std::int64_t Connection::last_insert_rowid() const { return sqlite3_last_insert_rowid(handle_); }

// Runs just the first statement of sql, because prepare ignores what follows it.
Result<void> Connection::execute(std::string_view sql) {
  auto statement = Statement::prepare(*this, sql);
  if (!statement) return std::move(statement).error();
  return statement->run();
}

void Connection::set_log_listener(std::function<void(int pages)> grown) {
  // The listener is moved in before the hook can see it, and lives on the
  // heap, so a moved connection keeps the hook's pointer valid.
  log_listener_ = std::make_unique<std::function<void(int)>>(std::move(grown));
  // A connection has one such hook, and SQLite's automatic checkpoint uses the same slot, so
  // setting this one turns automatic checkpoints off for the connection.
  sqlite3_wal_hook(
      handle_,
      +[](void* listener, sqlite3*, const char*, int pages) -> int {
        (*static_cast<std::function<void(int)>*>(listener))(pages);
        // Another code would be reported as an error of the statement that committed, although the
        // commit stands.
        return SQLITE_OK;
      },
      log_listener_.get());
}

Result<Statement> Statement::prepare(Connection& connection, std::string_view sql) {
  sqlite3_stmt* statement = nullptr;
  int code = sqlite3_prepare_v2(connection.handle(), sql.data(), static_cast<int>(sql.size()),
                                &statement, nullptr);
  if (code != SQLITE_OK) {
    sqlite3_finalize(statement);
    return Error(connection.error_message());
  }
  // SQLite succeeds with a null statement for blank text or a bare comment.
  if (statement == nullptr) return Error("The statement is empty");
  return Statement(connection, statement);
}

Statement::Statement(Statement&& other) noexcept
    : connection_(other.connection_),
      statement_(std::exchange(other.statement_, nullptr)),
      bind_error_(std::move(other.bind_error_)) {}

Statement::~Statement() {
  if (statement_ != nullptr) sqlite3_finalize(statement_);
}

void Statement::note_bind(int code) {
  // Keeps the first failure, since a later one would replace the connection's message.
  if (code != SQLITE_OK && !bind_error_) bind_error_ = connection_->error_message();
}

Statement& Statement::bind_text(int index, std::string_view text) {
  if (text::is_valid_utf8(text)) {
    // SQLITE_TRANSIENT makes SQLite copy the bytes during the call. The caller's text may be gone
    // before the step, and the repaired string below ends with its block.
    note_bind(sqlite3_bind_text64(statement_, index, text.data(), text.size(), SQLITE_TRANSIENT,
                                  SQLITE_UTF8));
  } else {
    std::string repaired = text::to_well_formed_utf8(text);
    note_bind(sqlite3_bind_text64(statement_, index, repaired.data(), repaired.size(),
                                  SQLITE_TRANSIENT, SQLITE_UTF8));
  }
  return *this;
}

Statement& Statement::bind_optional_text(int index, const std::optional<std::string>& text) {
  return text ? bind_text(index, *text) : bind_null(index);
}

Statement& Statement::bind_int64(int index, std::int64_t value) {
  note_bind(sqlite3_bind_int64(statement_, index, value));
  return *this;
}

Statement& Statement::bind_null(int index) {
  note_bind(sqlite3_bind_null(statement_, index));
  return *this;
}

Result<bool> Statement::step() {
  if (bind_error_) return Error(*bind_error_);
  int code = sqlite3_step(statement_);
  if (code == SQLITE_ROW) return true;
  if (code == SQLITE_DONE) return false;
  return Error(connection_->error_message());
}

Result<void> Statement::run() {
  for (;;) {
    auto stepped = step();
    if (!stepped) return std::move(stepped).error();
    if (!*stepped) return {};
  }
}

void Statement::reset() {
  // A statement that has been stepped must be reset before new values can be bound, and the reset
  // alone would keep the old ones.
  sqlite3_reset(statement_);
  sqlite3_clear_bindings(statement_);
  bind_error_.reset();
}

Result<void> Statement::read_text(int column, std::string& out) const {
  // The type is checked before reading, because SQLite would otherwise convert a number to text
  // without an error.
  if (sqlite3_column_type(statement_, column) != SQLITE_TEXT) {
    return Error(column_type_error(statement_, column, "text"));
  }
  // The text is fetched before its length, the order SQLite recommends, and the byte count keeps
  // any NUL inside the value.
  const auto* data = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
  const std::string_view value(data != nullptr ? data : "",
                               static_cast<std::size_t>(sqlite3_column_bytes(statement_, column)));
  if (!text::is_valid_utf8(value)) {
    return Error("Column " + std::to_string(column) + " holds text that is not valid UTF-8");
  }
  out.assign(value);
  return {};
}

Result<void> Statement::read_optional_text(int column, std::optional<std::string>& out) const {
  if (sqlite3_column_type(statement_, column) == SQLITE_NULL) {
    out.reset();
    return {};
  }
  if (!out) out.emplace();
  return read_text(column, *out);
}

Result<std::string> Statement::text(int column) const {
  std::string value;
  if (auto read = read_text(column, value); !read) return std::move(read).error();
  return value;
}

Result<std::optional<std::string>> Statement::optional_text(int column) const {
  std::optional<std::string> value;
  if (auto read = read_optional_text(column, value); !read) return std::move(read).error();
  return value;
}

Result<std::int64_t> Statement::integer(int column) const {
  if (sqlite3_column_type(statement_, column) != SQLITE_INTEGER) {
    return Error(column_type_error(statement_, column, "an integer"));
  }
  return static_cast<std::int64_t>(sqlite3_column_int64(statement_, column));
}

Result<void> run_in_transaction(Connection& connection, const std::function<Result<void>()>& body) {
  // Takes no database lock until the body first reads or writes. BEGIN fails inside an open
  // transaction, so calls cannot be nested.
  if (auto begun = connection.execute("BEGIN DEFERRED"); !begun) return begun;
  Result<void> outcome = body();
  if (outcome) outcome = connection.execute("COMMIT");
  // A failed COMMIT can leave the transaction open, while some errors make SQLite roll back by
  // itself, after which ROLLBACK would fail. Its own result is dropped so that the caller sees the
  // first error.
  if (!outcome && connection.in_transaction()) (void)connection.execute("ROLLBACK");
  return outcome;
}

Result<Connection> open_browser_database(const std::filesystem::path& path) {
  // SQLite reads a name that begins with "file:" as a URI; its "parent" is
  // no folder of the file system and is not created.
  std::filesystem::path parent = path.native().starts_with("file:") ? std::filesystem::path() : path.parent_path();
  if (!parent.empty()) {
    std::error_code error;
    std::filesystem::create_directories(parent, error);
    if (error) return Error(files::os_error_text(error));
  }
  auto opened = open_further_connection(path);
  if (!opened) return opened;
  Connection connection = std::move(opened).value();
  sqlite3* handle = connection.handle();

  // The schema statements one after another, each in autocommit mode.
  const char* next = kSchema.data();
  const char* end = kSchema.data() + kSchema.size();
  // Inside a transaction the switch to WAL would fail and foreign_keys would be ignored, so the
  // script must not be wrapped in one.
  while (next < end) {
    sqlite3_stmt* statement = nullptr;
    const char* tail = nullptr;
    if (sqlite3_prepare_v2(handle, next, static_cast<int>(end - next), &statement, &tail) !=
        SQLITE_OK) {
      sqlite3_finalize(statement);
      return Error(connection.error_message());
    }
    next = tail;
    if (statement == nullptr) continue;  // only white space was left
    int stepped;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
    }
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) return Error(connection.error_message());
  }
  return connection;
}

Result<Connection> open_further_connection(const std::filesystem::path& path) {
  const std::string& native = path.native();
  // c_str would end at the NUL and open another, shorter path.
  if (native.find('\0') != std::string::npos) {
    return Error("The database path contains a NUL character");
  }
  if (!text::is_valid_utf8(native)) return Error("The database path is not valid Unicode");

  sqlite3* handle = nullptr;
  // NOMUTEX leaves locking to the callers: two threads must not use one connection at the same
  // time.
  int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX |
              SQLITE_OPEN_EXRESCODE;
  int code = sqlite3_open_v2(native.c_str(), &handle, flags, nullptr);
  if (code != SQLITE_OK) {
    std::string message = handle != nullptr ? sqlite3_errmsg(handle) : sqlite3_errstr(code);
    // Extended codes carry the primary code in the low byte: 526 & 0xFF is 14, SQLITE_CANTOPEN.
    if ((code & 0xFF) == SQLITE_CANTOPEN && handle != nullptr) message += ": " + native;
    // SQLite usually hands back a handle even when opening fails, and it has to be closed.
    sqlite3_close_v2(handle);
    return Error(std::move(message));
  }
  sqlite3_busy_timeout(handle, kBusyTimeoutMs);
  return Connection(handle);
}

std::filesystem::path browser_database_path(const std::filesystem::path& data_directory) {
  const char* configured = std::getenv("ZELO_DATABASE_PATH");
  // A non-empty variable replaces the whole path, and the data directory is then unused.
  if (configured != nullptr && configured[0] != '\0') return std::filesystem::path(configured);
  return data_directory / "browser.sqlite";
}

std::int64_t unix_seconds(std::chrono::system_clock::time_point time) {
  auto seconds = std::chrono::duration_cast<std::chrono::seconds>(time.time_since_epoch()).count();
  // Times before 1970 become 0, and fractions are cut off: 1.9 s gives 1.
  return seconds > 0 ? static_cast<std::int64_t>(seconds) : 0;
}

std::int64_t unix_seconds_now() { return unix_seconds(std::chrono::system_clock::now()); }

}  // namespace zelo::database

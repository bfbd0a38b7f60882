/*
 * Carries out the bookmark commands in two stages: work on the stored tree inside `with_database`,
 * then the menus and windows once that call has returned. Each command that a caller's label
 * reaches checks that label before it touches a file or the database. Loading, saving, importing
 * and reloading end with a rebuild of the native menus, while exporting leaves them alone.
 * `reload_bookmarks` and `bookmark_url_by_id` take no caller label, so whoever calls them answers
 * for the access.
 */
#include "commands/bookmark_commands.h"

#include "browser/database/bookmark_store.h"
#include "browser/database/migrations.h"
#include "browser/database/netscape_bookmarks.h"
#include "browser/tabs/labels.h"
#include "files/file_io.h"
#include "json/utf8.h"
#include "menu/bookmark_history_menus.h"
#include "records/bookmark_json.h"

namespace zelo::commands {
namespace {

constexpr std::string_view kBookmarksOnlyForUi = "Bookmarks are only available to the trusted browser UI";
constexpr std::string_view kBookmarksChangeOnlyFromUi = "Bookmarks can only be changed from the trusted browser UI";
constexpr std::string_view kExportOnlyFromUi = "Bookmarks can only be exported from the trusted browser UI";
constexpr std::string_view kImportOnlyFromUi = "Bookmarks can only be imported from the trusted browser UI";
constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";

}  // namespace

Result<std::vector<records::BookmarkNode>> load_bookmarks(
    shell::Application& app, std::string_view caller, const browser::BrowserState& state,
    const std::vector<records::BookmarkNode>& legacy_bookmarks) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kBookmarksOnlyForUi));
  auto tree = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::migrate_localstorage_bookmarks(connection, legacy_bookmarks);
  });
  // A database failure ends the command here, before the menus are rebuilt.
  if (!tree) return tree;
  if (auto rebuilt = menu::rebuild_bookmark_history_menus(app, state); !rebuilt) {
    return std::move(rebuilt).error();
  }
  return tree;
}

Result<void> save_bookmarks(shell::Application& app, std::string_view caller,
                            const browser::BrowserState& state,
                            const std::vector<records::BookmarkNode>& bookmarks) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kBookmarksChangeOnlyFromUi));
  auto stored = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::replace_bookmark_tree(connection, bookmarks);
  });
  if (!stored) return stored;
  // The rebuild gets the application and the state but not `bookmarks`, so it must run after the
  // tree is stored.
  return menu::rebuild_bookmark_history_menus(app, state);
}

Result<void> export_bookmarks_html(std::string_view caller, const browser::BrowserState& state,
                                   const std::string& path) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kExportOnlyFromUi));
  auto text = database::with_database(*state.database, [](database::Connection& connection) {
    return database::export_bookmarks_netscape(connection);
  });
  // The text is complete before the file is touched, so a failed database read leaves an existing
  // file at `path` as it was.
  if (!text) return std::move(text).error();
  // The database lock is released: writing the file holds up nobody.
  return files::replace_file_via_unique_temporary(std::filesystem::path(path), *text);
}

Result<std::vector<records::BookmarkNode>> import_bookmarks_html(shell::Application& app,
                                                                 std::string_view caller,
                                                                 const browser::BrowserState& state,
                                                                 const std::string& path) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kImportOnlyFromUi));
  auto text = files::read_whole_file(std::filesystem::path(path));
  if (!text) return std::move(text).error();
  // The whole file is checked before the database is used, so a file with a single malformed byte
  // sequence adds no bookmarks at all.
  if (!json::is_valid_utf8(*text)) return Error(std::string(kNotUtf8));
  auto tree = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::import_bookmarks_netscape(connection, *text);
  });
  if (!tree) return tree;
  if (auto rebuilt = menu::rebuild_bookmark_history_menus(app, state); !rebuilt) {
    return std::move(rebuilt).error();
  }
  return tree;
}

Result<void> reload_bookmarks(shell::Application& app, const browser::BrowserState& state) {
  auto tree = database::with_database(*state.database, [](database::Connection& connection) {
    return database::load_bookmark_tree(connection);
  });
  if (!tree) return std::move(tree).error();
  // The tree is serialized once and the same text goes to each window.
  std::string payload = records::serialize_bookmark_nodes(*tree);
  for (const auto& window : app.windows()) {
    const std::string& label = window->label();
    // Windows without a trusted label are skipped, so the bookmarks do not reach them. A failed
    // send to one window is ignored, so the others still get the tree and the menus are still
    // rebuilt.
    if (browser::is_trusted_browser_label(label)) (void)app.emit_to(label, kBookmarksChangedEvent, payload);
  }
  return menu::rebuild_bookmark_history_menus(app, state);
}

// Has three outcomes that callers must tell apart: an error when the query fails, an empty
// optional when no row matches, and the URL. The condition on `kind` makes a folder's id match no
// row.
Result<std::optional<std::string>> bookmark_url_by_id(database::Connection& connection, std::string_view id) {
  auto statement = database::Statement::prepare(
      connection, "SELECT url FROM bookmarks WHERE id = ?1 AND kind = 'bookmark'");
  if (!statement) return std::move(statement).error();
  statement->bind_text(1, id);
  auto stepped = statement->step();
  // A failed step is an error, while a step that gives false only means that there is no row; the
  // first test must come before `*stepped` is read.
  if (!stepped) return std::move(stepped).error();
  if (!*stepped) return std::optional<std::string>();
  auto url = statement->text(0);
  if (!url) return std::move(url).error();
  return std::optional<std::string>(std::move(url).value());
}

}  // namespace zelo::commands

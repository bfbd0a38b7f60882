/*
 * Implements the bookmark commands and registers them. Loading, saving and exporting are split in
 * two: the first function given to `answer_after_queued_work` does the database or file work in
 * the write queue, and the second turns its result into the reply, after refilling the menu for a
 * load or a save. Importing runs directly in its handler and refills the menu itself. The
 * functions that do the work check the caller's label first, so the handlers pass it on unchecked.
 */
#include "commands/bookmarks/bookmarks_commands.h"

#include <filesystem>
#include <optional>

#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/migrations.h"
#include "browser_state/database/netscape_bookmarks.h"
#include "browser_state/tabs/list/labels.h"
#include "dispatch/queued_answer.h"
#include "files/file_io.h"
#include "menu/bookmark_history_menus.h"
#include "records/bookmark_json.h"
#include "text/utf8.h"

namespace zelo::commands {
namespace {

constexpr std::string_view kBookmarksOnlyForUi = "Bookmarks are only available to the trusted browser UI";
constexpr std::string_view kBookmarksChangeOnlyFromUi = "Bookmarks can only be changed from the trusted browser UI";
constexpr std::string_view kExportOnlyFromUi = "Bookmarks can only be exported from the trusted browser UI";
constexpr std::string_view kImportOnlyFromUi = "Bookmarks can only be imported from the trusted browser UI";
constexpr std::string_view kNotUtf8 = "stream did not contain valid UTF-8";
constexpr std::string_view kPathHoldsNul = "That file path contains a NUL character";
constexpr std::string_view kExportOnlyToRegularFile = "Bookmarks can only be exported to a regular file";
constexpr std::string_view kImportOnlyFromRegularFile = "Bookmarks can only be imported from a regular file";
constexpr std::string_view kImportTooLarge = "Bookmark files larger than 64 MB cannot be imported";
// 64 * 1024 * 1024 is 67,108,864 bytes; `kImportTooLarge` names the same limit in words, so change
// both together.
constexpr std::size_t kMaxImportBytes = 64 * 1024 * 1024;

// The system cuts a path at its first NUL, which would name another file.
bool holds_nul(const std::string& path) { return path.find('\0') != std::string::npos; }

// Where an export may write: a new file, or a regular file (the one a
// symbolic link leads to, so the link stays). Nothing for anything else (a
// folder, a device, a named pipe, a link that leads nowhere), which stays as
// it is. A path that cannot be looked at is written to, and the write says
// why it fails.
std::optional<std::filesystem::path> export_target(const std::filesystem::path& path) {
  using std::filesystem::file_type;
  // The calls that take an error code report a failure through it instead of throwing.
  std::error_code error;
  // `status` follows symbolic links, so the cases below describe what a link leads to and not the
  // link.
  switch (std::filesystem::status(path, error).type()) {
    case file_type::regular: {
      // Resolving the path matters because the export renames a temporary file over its target:
      // with a link a.html to b.html, renaming over a.html would replace the link, so b.html is
      // returned instead. If resolving fails, the path is used as given.
      std::filesystem::path real = std::filesystem::canonical(path, error);
      return error ? path : real;
    }
    case file_type::not_found:
      // `status` also reports a link to a missing file as not found. `symlink_status` looks at the
      // link itself and so tells that case, which is refused, from a free name, which is returned
      // for a new file.
      if (std::filesystem::symlink_status(path, error).type() == file_type::symlink) return std::nullopt;
      return path;
    // `none` means that the status could not be determined, for instance for lack of permission on
    // a parent folder; the later write then reports the error.
    case file_type::none:
      return path;
    default:
      return std::nullopt;
  }
}

// Passes an error on as the reply, or answers the tree as JSON; loading and importing share it.
dispatch::CommandReply bookmarks_reply(Result<std::vector<records::BookmarkNode>> nodes) {
  if (!nodes) return std::move(nodes).error();
  return records::serialize_bookmark_nodes(*nodes);
}

}  // namespace

Result<std::vector<records::BookmarkNode>> load_bookmarks(
    std::string_view caller, const browser::BrowserState& state,
    const std::vector<records::BookmarkNode>& legacy_bookmarks) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kBookmarksOnlyForUi));
  // Nothing here touches the menus, because this runs in the write queue; the handler refills them
  // from the returned tree.
  return database::with_database(*state.database, [&](database::Connection& connection) {
    return database::migrate_localstorage_bookmarks(connection, legacy_bookmarks);
  });
}

Result<void> save_bookmarks(std::string_view caller, const browser::BrowserState& state,
                            const std::vector<records::BookmarkNode>& bookmarks) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kBookmarksChangeOnlyFromUi));
  return database::with_database(*state.database, [&](database::Connection& connection) {
    return database::replace_bookmark_tree(connection, bookmarks);
  });
}

Result<void> export_bookmarks_html(std::string_view caller, const browser::BrowserState& state,
                                   const std::string& path) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kExportOnlyFromUi));
  if (holds_nul(path)) return Error(std::string(kPathHoldsNul));
  // The target is settled before the database is read, so a refused path costs no export.
  const std::optional<std::filesystem::path> target = export_target(std::filesystem::path(path));
  if (!target) return Error(std::string(kExportOnlyToRegularFile));
  auto text = database::with_database(*state.database, [](database::Connection& connection) {
    return database::export_bookmarks_netscape(connection);
  });
  if (!text) return std::move(text).error();
  // The database lock is released: writing the file holds up nobody.
  return files::replace_file_via_unique_temporary(*target, *text);
}

Result<std::vector<records::BookmarkNode>> import_bookmarks_html(shell::Application& app,
                                                                 std::string_view caller,
                                                                 const browser::BrowserState& state,
                                                                 const std::string& path) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kImportOnlyFromUi));
  if (holds_nul(path)) return Error(std::string(kPathHoldsNul));
  // The size limit goes into the read itself, so that an oversized file is turned away there and
  // not after it has been loaded whole.
  auto read = files::read_regular_file(std::filesystem::path(path), kMaxImportBytes);
  if (!read) return std::move(read).error();
  switch (read->outcome) {
    case files::RegularFileRead::Outcome::kNotRegular:
      return Error(std::string(kImportOnlyFromRegularFile));
    case files::RegularFileRead::Outcome::kTooLarge:
      return Error(std::string(kImportTooLarge));
    case files::RegularFileRead::Outcome::kRead:
      break;
  }
  const std::string& text = read->contents;
  // Checked before the database is opened, so text that is not valid UTF-8 changes nothing in the
  // stored tree.
  if (!text::is_valid_utf8(text)) return Error(std::string(kNotUtf8));
  auto tree = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::import_bookmarks_netscape(connection, text);
  });
  if (!tree) return tree;
  // The menu is filled from the tree the import returned, without another read. If this fails, the
  // caller gets the error although the imported bookmarks are stored.
  if (auto refilled = menu::refill_bookmarks_menu(app, *tree); !refilled) {
    return std::move(refilled).error();
  }
  return tree;
}

void register_bookmarks_commands(dispatch::CommandTable& table) {
  using dispatch::Arguments;
  using dispatch::CommandContext;
  using dispatch::CommandReply;
  using dispatch::Record;
  using dispatch::Text;

  table.add("load_bookmarks", Arguments{Record{"legacyBookmarks", records::read_bookmark_nodes_value}},
            [](CommandContext& context, std::vector<records::BookmarkNode> legacy) -> CommandReply {
              // The work runs later in the queue, so it holds its own copies of the label and the
              // state, and the list is moved into it. The reply function keeps only a reference to
              // the application, which must therefore outlive the queued work.
              return dispatch::answer_after_queued_work(
                  context,
                  [caller = context.caller_label, state = context.state, legacy = std::move(legacy)] {
                    return load_bookmarks(caller, state, legacy);
                  },
                  [&app = context.app](Result<std::vector<records::BookmarkNode>> tree) {
                    // The refill reads the tree before it is moved into the reply below. A failed
                    // load skips the refill, and `bookmarks_reply` passes its error on.
                    if (tree) {
                      if (auto refilled = menu::refill_bookmarks_menu(app, *tree); !refilled) {
                        return CommandReply(std::move(refilled).error());
                      }
                    }
                    return bookmarks_reply(std::move(tree));
                  });
            });
  table.add("save_bookmarks", Arguments{Record{"bookmarks", records::read_bookmark_nodes_value}},
            [](CommandContext& context, std::vector<records::BookmarkNode> bookmarks) -> CommandReply {
              // Both functions capture `bookmarks` by copy: the first stores the list, and the
              // second still needs it afterwards for the menu.
              return dispatch::answer_after_queued_work(
                  context,
                  [caller = context.caller_label, state = context.state, bookmarks] {
                    return save_bookmarks(caller, state, bookmarks);
                  },
                  [&app = context.app, bookmarks](Result<void> stored) {
                    // A failed save returns here, so the menu does not show bookmarks that were
                    // not stored.
                    if (!stored) return dispatch::null_reply(std::move(stored));
                    return dispatch::null_reply(menu::refill_bookmarks_menu(app, bookmarks));
                  });
            });
  table.add("export_bookmarks_html", Arguments{Text{"path"}},
            [](CommandContext& context, std::string path) -> CommandReply {
              // Going through the queue puts the export behind saves queued earlier, so the file
              // contains them. The tree stays unchanged, so the reply function refills no menu.
              return dispatch::answer_after_queued_work(
                  context,
                  [caller = context.caller_label, state = context.state, path = std::move(path)] {
                    return export_bookmarks_html(caller, state, path);
                  },
                  [](Result<void> written) { return dispatch::null_reply(std::move(written)); });
            });
  table.add("import_bookmarks_html", Arguments{Text{"path"}},
            [](CommandContext& context, const std::string& path) -> CommandReply {
              return bookmarks_reply(import_bookmarks_html(context.app, context.caller_label, context.state, path));
            });
}

}  // namespace zelo::commands

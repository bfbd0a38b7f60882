#pragma once

// The bookmark commands of the trusted browser UI (load and save the tree,
// import and export Netscape bookmark files), the re-read that tells every
// browser window of a changed tree, and the lookup the Bookmarks menu uses.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "browser/database/connection.h"
#include "browser/tabs/browser_state.h"
#include "records/bookmark.h"
#include "result.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kBookmarksChangedEvent = "browser://bookmarks-changed";

// Every command that changes the stored tree, and the re-read, then refill
// the native Bookmarks and History menus; a failed refill is the answer,
// although the change is stored.

// Stores the UI's older tree once (into an empty table) and answers the
// stored tree.
Result<std::vector<records::BookmarkNode>> load_bookmarks(
    shell::Application& app, std::string_view caller, const browser::BrowserState& state,
    const std::vector<records::BookmarkNode>& legacy_bookmarks);
// Replaces the stored tree by the UI's whole tree.
Result<void> save_bookmarks(shell::Application& app, std::string_view caller,
                            const browser::BrowserState& state,
                            const std::vector<records::BookmarkNode>& bookmarks);
// Writes the stored tree as a Netscape bookmark file at `path`, through a
// temporary file in the same folder that is flushed and renamed over it.
Result<void> export_bookmarks_html(std::string_view caller, const browser::BrowserState& state,
                                   const std::string& path);
// Adds the folders and bookmarks of the file at `path` in a new "Imported
// Bookmarks" folder and answers the new tree.
Result<std::vector<records::BookmarkNode>> import_bookmarks_html(shell::Application& app,
                                                                 std::string_view caller,
                                                                 const browser::BrowserState& state,
                                                                 const std::string& path);

// Re-reads the tree, sends it to the UI of every browser window and refills
// the menus.
Result<void> reload_bookmarks(shell::Application& app, const browser::BrowserState& state);

// The URL of the stored bookmark with this id (none for a folder or an
// unknown id). The caller holds the database lock.
Result<std::optional<std::string>> bookmark_url_by_id(database::Connection& connection,
                                                      std::string_view id);

}  // namespace zelo::commands

#pragma once

// The bookmark commands of the trusted browser UI: load and save the tree,
// import and export Netscape bookmark files.

#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "dispatch/command_table.h"
#include "records/bookmark.h"
#include "shell/shell.h"

namespace zelo::commands {

// Every command that loads or changes the stored tree then refills the
// native Bookmarks and History menus; a failed refill is the answer, although
// the change is stored. Loading, saving and exporting run in the write queue
// (dispatch/queued_answer.h), so each sees the saves made before it; their
// commands refill the menus on the main thread afterwards.

// Stores the UI's older tree once (into an empty table) and answers the
// stored tree.
Result<std::vector<records::BookmarkNode>> load_bookmarks(
    std::string_view caller, const browser::BrowserState& state,
    const std::vector<records::BookmarkNode>& legacy_bookmarks);
// Replaces the stored tree by the UI's whole tree.
Result<void> save_bookmarks(std::string_view caller, const browser::BrowserState& state,
                            const std::vector<records::BookmarkNode>& bookmarks);
// Writes the stored tree as a Netscape bookmark file at `path`, through a
// temporary file in the same folder that is flushed and renamed over it. It
// writes a new file or replaces a regular one; a path that names anything
// else, or holds a NUL character, is refused and nothing is written.
Result<void> export_bookmarks_html(std::string_view caller, const browser::BrowserState& state,
                                   const std::string& path);
// Adds the folders and bookmarks of the file at `path` in a new "Imported
// Bookmarks" folder and answers the new tree. It reads regular files of at
// most 64 MB only, and runs as a task: a path that names a named pipe or a
// device is refused without waiting or reading.
Result<std::vector<records::BookmarkNode>> import_bookmarks_html(shell::Application& app,
                                                                 std::string_view caller,
                                                                 const browser::BrowserState& state,
                                                                 const std::string& path);

void register_bookmarks_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

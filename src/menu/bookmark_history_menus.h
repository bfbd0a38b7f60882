#pragma once

// The Bookmarks and History menus: filled from the database at start-up,
// then each refilled on its own from what the bookmark or history service
// has just read after a change.

#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/bookmark.h"
#include "records/history.h"
#include "shell/shell.h"

namespace zelo::menu {

inline constexpr std::string_view kBookmarkOpenPrefix = "bookmark-open-";
inline constexpr std::string_view kBookmarkFolderPrefix = "bookmark-folder-";
inline constexpr std::string_view kHistoryOpenPrefix = "history-open-";
// How many recent pages the History menu lists.
inline constexpr int kHistoryMenuEntries = 10;

// The Bookmarks menu: the tree (a folder becomes a submenu, a bookmark an
// item labelled with its title, unchanged), a separator when the tree is not
// empty, then "Import Bookmarks…" and "Export Bookmarks…". Walks the tree
// without recursion, so no nesting depth can exhaust the stack.
std::vector<shell::MenuItem> bookmark_menu_items(const std::vector<records::BookmarkNode>& tree);

// The History menu: "Show All History", "Clear History…", then, when there
// are any, a separator and one item per entry in the given order, labelled
// with its title or, for a title that is empty or only white space, its URL.
std::vector<shell::MenuItem> history_menu_items(const std::vector<records::HistoryEntry>& recent);

// The pages the History menu shows of a history list (newest visit first, as
// "browser://history-changed" carries it): the newest visit of each of the
// first ten different URLs.
std::vector<records::HistoryEntry> history_menu_pages(
    const std::vector<records::HistoryEntry>& newest_first);

// Refills the History menu with `history_menu_pages` of the list the caller
// has, without reading the database.
// A menu bar without the History menu is left alone; the same items again
// change nothing. Errors: the shell's.
Result<void> refill_history_menu(shell::Application& app,
                                 const std::vector<records::HistoryEntry>& newest_first);

// Refills the Bookmarks menu with the stored tree the caller has, without
// reading the database. A menu bar without the Bookmarks menu is left alone;
// the same items again change nothing. Errors: the shell's.
Result<void> refill_bookmarks_menu(shell::Application& app,
                                   const std::vector<records::BookmarkNode>& tree);

// At start-up: reads the bookmark tree and the ten most recent pages
// (holding the database lock only while reading), then refills both menus.
// A menu bar without the two menus is left alone. Errors: "Browser database
// is unavailable", the database's own text, or the shell's.
// The caller must not hold the database lock.
Result<void> rebuild_bookmark_history_menus(shell::Application& app,
                                            const browser::BrowserState& state);

}  // namespace zelo::menu

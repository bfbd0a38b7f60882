#pragma once

// The bookmark tree in `bookmarks`: one row per folder or bookmark, read and
// replaced whole. A bookmark's favicon lives in `favicons` under its URL.
// Every walk over a tree here is iterative, so no nesting depth can exhaust
// the stack. The caller holds the database lock for each call.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/database/connection.h"
#include "records/bookmark.h"

namespace zelo::database {

using records::Bookmark;
using records::BookmarkFolder;
using records::BookmarkNode;

// The whole stored tree (its top-level list). Rows whose parent chain does
// not reach the top level through folders are left out.
Result<std::vector<BookmarkNode>> load_bookmark_tree(Connection& connection);

// Replaces the whole stored tree in one transaction; on failure the old tree
// and the favicons are as they were.
Result<void> replace_bookmark_tree(Connection& connection, const std::vector<BookmarkNode>& tree);

// Inserts `nodes` with their subtrees under `parent_id` (none: the top level)
// at positions 0, 1, 2, ..., writing the favicons the bookmarks carry. Opens
// no transaction of its own and stops at the first failing statement.
Result<void> insert_bookmark_nodes(Connection& connection, const std::vector<BookmarkNode>& nodes,
                                   const std::optional<std::string>& parent_id);

// The URL of the stored bookmark with this id (none for a folder or an
// unknown id); for the Bookmarks menu.
Result<std::optional<std::string>> bookmark_url_by_id(Connection& connection, std::string_view id);

}  // namespace zelo::database

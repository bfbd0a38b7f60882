#pragma once

// Netscape bookmark HTML files ("NETSCAPE-Bookmark-file-1"): the writer of
// the whole stored tree and the lenient reader that imports a file into a
// new "Imported Bookmarks" folder.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/result.h"
#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/connection.h"

namespace zelo::database {

// ---- export ----

struct FaviconLookupEntry {
  std::string icon_url;
  std::optional<std::string> data_url;
};
using FaviconLookup = std::unordered_map<std::string, FaviconLookupEntry>;

// The complete file text for the stored tree and favicons.
Result<std::string> export_bookmarks_netscape(Connection& connection);

// Appends the lines of `nodes` at `depth` (1 for the top-level list).
void write_bookmark_nodes(const std::vector<BookmarkNode>& nodes, std::size_t depth,
                          const FaviconLookup& favicons, std::string& output);

// "&", "<" and ">" as character references.
std::string escape_html_text(std::string_view text);

// ---- import ----

inline constexpr std::string_view kNoBookmarksFound = "No bookmarks were found in that file.";

// How deep the folders of an imported file may nest. The imported tree goes
// to the UI and comes back whole through the bookmark commands, whose JSON
// arguments may nest at most 127 brackets: 60 folders inside "Imported
// Bookmarks" stay within that.
inline constexpr std::size_t kMaxImportedFolderDepth = 60;

// The folders and bookmarks found in `text`, before they are stored.
Result<std::vector<BookmarkNode>> parse_bookmarks_netscape(std::string_view text);

// Imports `text` as a new "Imported Bookmarks" folder after the stored
// top-level nodes, writes the file's icons, and answers the new stored tree.
Result<std::vector<BookmarkNode>> import_bookmarks_netscape(Connection& connection,
                                                            std::string_view text);

// The decoded value of the first attribute called `name` (ASCII letters
// compared without regard to case) in a tag's text, or nothing.
std::optional<std::string> read_tag_attribute(std::string_view tag_text, std::string_view name);

// Replaces "&lt;", "&gt;", "&amp;", "&quot;", "&apos;", "&#39;" and numeric
// character references; every other "&...;" stays as it is.
std::string decode_html_entities(std::string_view text);

// "bookmark-<nanoseconds since 1970>-<process-wide counter>".
std::string new_imported_node_id();

}  // namespace zelo::database

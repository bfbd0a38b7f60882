#pragma once

// JSON form of the bookmark tree: written compact with the `type` tag first,
// read from command arguments (parsed values) with the tag anywhere.

#include <string>
#include <vector>

#include "base/result.h"
#include "json/value.h"
#include "json/writer.h"
#include "records/bookmark.h"

namespace zelo::records {

// A bookmark: type, id, title, url, then description and favicon when
// present. A folder: type, id, title, children ([] when empty).
void write_bookmark_node_json(json::Writer& out, const BookmarkNode& node);
// A bookmark list as one reply or "browser://bookmarks-changed" payload.
std::string serialize_bookmark_nodes(const std::vector<BookmarkNode>& nodes);

// The argument value (an array of nodes) in; the list or the reading error.
Result<std::vector<BookmarkNode>> read_bookmark_nodes_value(const json::Value& value);

// The entries of a node other than its tag, held unread until the tag is known:
// either object members (in ascending key order) or array elements (after the tag).
struct HeldBookmarkFields {
  std::vector<const json::Member*> entries;
  std::vector<const json::Value*> elements;
  bool from_array = false;
};

Result<Bookmark> read_bookmark_variant(const HeldBookmarkFields& held);
Result<BookmarkFolder> read_folder_variant(const HeldBookmarkFields& held);

}  // namespace zelo::records

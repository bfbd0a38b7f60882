/*
 * Converts bookmark trees between JSON and records. Reading a node takes two steps: read_node
 * finds the type tag and sets the remaining fields aside unread, then the reader for that variant
 * turns them into a record. A folder's children go back through read_node, which is how the tree
 * is followed downwards. Objects and arrays are both accepted as input, while the writer produces
 * only objects. The first error ends the whole read, and no partial tree is returned.
 */
#include "records/bookmark_json.h"

#include <optional>

#include "json/messages.h"
#include "json/value_reader.h"

namespace zelo::records {

namespace {

using json::Value;

constexpr std::string_view kExpectNode = "internally tagged enum BookmarkNode";
constexpr std::string_view kExpectVariant = "variant identifier";
constexpr std::string_view kBookmarkArrayText = "struct variant BookmarkNode::Bookmark with 5 elements";
constexpr std::string_view kFolderArrayText = "struct variant BookmarkNode::Folder with 3 elements";

enum class Kind { bookmark, folder };

// A tag may be the variant's name at any level, but its number only below the top level: 0 is a
// bookmark and 1 a folder. At the top level a number is reported as a wrong type.
Result<Kind> read_tag(const Value& tag, bool nested) {
  if (tag.is_string()) {
    const std::string& text = tag.as_string();
    if (text == "bookmark") return Kind::bookmark;
    if (text == "folder") return Kind::folder;
    return Error(json::unknown_variant(text, "bookmark", "folder"));
  }
  if (nested && tag.kind() == Value::Kind::unsigned_integer) {
    if (tag.as_unsigned() == 0) return Kind::bookmark;
    if (tag.as_unsigned() == 1) return Kind::folder;
    return Error(json::invalid_value(json::found_value(tag), "variant index 0 <= i < 2"));
  }
  return json::wrong_type(tag, kExpectVariant);
}

// Declared ahead because the readers call each other in a circle: read_node, read_folder_variant,
// read_children and read_node again.
Result<BookmarkNode> read_node(const Value& value, bool nested);

// Children are gathered in a local list, so `out` changes only when all of them have been read. It
// is then replaced, not extended.
Result<void> read_children(const Value& value, std::vector<BookmarkNode>& out) {
  if (!value.is_array()) return json::wrong_type(value, json::kExpectSequence);
  std::vector<BookmarkNode> children;
  children.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) {
    Result<BookmarkNode> child = read_node(element, true);
    if (!child) return std::move(child).error();
    children.push_back(std::move(child).value());
  }
  out = std::move(children);
  return {};
}

// `count` leaves out the type tag, as the held elements do. A bookmark array with a tag and six
// more elements gives a count of 6 against 5 fields.
std::string surplus(std::size_t count, std::size_t fields) {
  return json::invalid_length(count, std::to_string(fields) + " elements in sequence");
}

Result<BookmarkNode> read_node(const Value& value, bool nested) {
  HeldBookmarkFields held;
  // Stays empty until a tag is met, which tells a missing tag apart from one that was read and
  // refused.
  std::optional<Result<Kind>> kind;
  if (value.is_object()) {
    for (const json::Member& member : value.as_object()) {
      if (member.first == "type") {
        // The tag is read when it is met; the other entries wait unread.
        kind = read_tag(member.second, nested);
        if (!*kind) return kind->error();
      } else {
        // Only pointers are kept, so the fields can be read once the type is known, wherever
        // "type" stands in the object. They point into `value`, which must outlive `held`.
        held.entries.push_back(&member);
      }
    }
  } else if (value.is_array()) {
    held.from_array = true;
    const json::Array& elements = value.as_array();
    if (!elements.empty()) {
      kind = read_tag(elements.front(), nested);
      if (!*kind) return kind->error();
    }
    // Starts after the tag, so that held element 0 is the id for both variants.
    for (std::size_t i = 1; i < elements.size(); ++i) held.elements.push_back(&elements[i]);
  } else {
    return json::wrong_type(value, kExpectNode);
  }
  // Reached without a tag by an object that has no "type" entry and by an empty array.
  if (!kind) return Error(json::missing_field("type"));
  if (kind->value() == Kind::bookmark) {
    Result<Bookmark> bookmark = read_bookmark_variant(held);
    if (!bookmark) return std::move(bookmark).error();
    return BookmarkNode(std::move(bookmark).value());
  }
  Result<BookmarkFolder> folder = read_folder_variant(held);
  if (!folder) return std::move(folder).error();
  return BookmarkNode(std::move(folder).value());
}

}  // namespace

// The array form goes by position: id, title, url, description, favicon. The object form goes by
// key, in any order.
Result<Bookmark> read_bookmark_variant(const HeldBookmarkFields& held) {
  Bookmark bookmark;
  if (held.from_array) {
    const auto& elements = held.elements;
    std::string* texts[] = {&bookmark.id, &bookmark.title, &bookmark.url};
    for (std::size_t i = 0; i < 3; ++i) {
      // ["bookmark", "a", "T"] holds two elements after the tag: id and title are read, then the
      // url at index 2 fails with a length of 2.
      if (i >= elements.size()) return Error(json::invalid_length(elements.size(), kBookmarkArrayText));
      Result<void> read = json::read_string(*elements[i], *texts[i]);
      if (!read) return std::move(read).error();
    }
    std::optional<std::string>* optionals[] = {&bookmark.description, &bookmark.favicon};
    // The last two elements may be left out, and their fields then stay empty. Indexes 3 and 4 map
    // to 0 and 1 in `optionals`.
    for (std::size_t i = 3; i < 5 && i < elements.size(); ++i) {
      Result<void> read = json::read_optional_string(*elements[i], *optionals[i - 3]);
      if (!read) return std::move(read).error();
    }
    // Checked after the fields are read, so a wrong type among the first five elements is reported
    // before a surplus one.
    if (elements.size() > 5) return Error(surplus(elements.size(), 5));
    return bookmark;
  }
  // Notes which required keys were met, since an empty text is a valid value and cannot stand for
  // a missing one.
  bool seen[3] = {false, false, false};
  for (const json::Member* member : held.entries) {
    const std::string& key = member->first;
    // Starts as success and stays so for a key that matches no branch, so unknown entries are
    // passed over without an error.
    Result<void> read;
    if (key == "id") {
      seen[0] = true;
      read = json::read_string(member->second, bookmark.id);
    } else if (key == "title") {
      seen[1] = true;
      read = json::read_string(member->second, bookmark.title);
    } else if (key == "url") {
      seen[2] = true;
      read = json::read_string(member->second, bookmark.url);
    } else if (key == "description") {
      read = json::read_optional_string(member->second, bookmark.description);
    } else if (key == "favicon") {
      read = json::read_optional_string(member->second, bookmark.favicon);
    }
    if (!read) return std::move(read).error();
  }
  // Missing keys are reported in this order, one at a time: with both title and url absent, the
  // error names title.
  static constexpr std::string_view kRequired[] = {"id", "title", "url"};
  for (std::size_t i = 0; i < 3; ++i) {
    if (!seen[i]) return Error(json::missing_field(kRequired[i]));
  }
  return bookmark;
}

// Works like the bookmark reader, with id and title required. Children may be left out in both
// forms, which gives an empty folder.
Result<BookmarkFolder> read_folder_variant(const HeldBookmarkFields& held) {
  BookmarkFolder folder;
  if (held.from_array) {
    const auto& elements = held.elements;
    std::string* texts[] = {&folder.id, &folder.title};
    for (std::size_t i = 0; i < 2; ++i) {
      if (i >= elements.size()) return Error(json::invalid_length(elements.size(), kFolderArrayText));
      Result<void> read = json::read_string(*elements[i], *texts[i]);
      if (!read) return std::move(read).error();
    }
    if (elements.size() > 2) {
      Result<void> read = read_children(*elements[2], folder.children);
      if (!read) return std::move(read).error();
    }
    // An array with a tag and four more elements ends here with a count of 4 against 3, after its
    // children have been read.
    if (elements.size() > 3) return Error(surplus(elements.size(), 3));
    return folder;
  }
  bool seen[2] = {false, false};
  for (const json::Member* member : held.entries) {
    const std::string& key = member->first;
    Result<void> read;
    if (key == "id") {
      seen[0] = true;
      read = json::read_string(member->second, folder.id);
    } else if (key == "title") {
      seen[1] = true;
      read = json::read_string(member->second, folder.title);
    } else if (key == "children") {
      // A null is not an empty list here: read_children accepts only an array.
      read = read_children(member->second, folder.children);
    }
    if (!read) return std::move(read).error();
  }
  if (!seen[0]) return Error(json::missing_field("id"));
  if (!seen[1]) return Error(json::missing_field("title"));
  return folder;
}

// Reads the top-level list, passing false for `nested` so that tags there must be names. One bad
// node fails the whole list.
Result<std::vector<BookmarkNode>> read_bookmark_nodes_value(const json::Value& value) {
  if (!value.is_array()) return json::wrong_type(value, json::kExpectSequence);
  std::vector<BookmarkNode> nodes;
  nodes.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) {
    Result<BookmarkNode> node = read_node(element, false);
    if (!node) return std::move(node).error();
    nodes.push_back(std::move(node).value());
  }
  return nodes;
}

// Writes one complete object, so it can be called wherever the writer expects a value. The key
// order is fixed, with "type" first.
void write_bookmark_node_json(json::Writer& out, const BookmarkNode& node) {
  out.begin_object();
  if (const Bookmark* bookmark = node.bookmark()) {
    out.key("type");
    out.string("bookmark");
    out.key("id");
    out.string(bookmark->id);
    out.key("title");
    out.string(bookmark->title);
    out.key("url");
    out.string(bookmark->url);
    // An absent description or favicon is left out rather than written as null; the reader takes
    // both forms as no value.
    if (bookmark->description) {
      out.key("description");
      out.string(*bookmark->description);
    }
    if (bookmark->favicon) {
      out.key("favicon");
      out.string(*bookmark->favicon);
    }
  } else {
    const BookmarkFolder& folder = *node.folder();
    out.key("type");
    out.string("folder");
    out.key("id");
    out.string(folder.id);
    out.key("title");
    out.string(folder.title);
    // Written even for a folder without children, as an empty array.
    out.key("children");
    out.begin_array();
    // Each child is written by this same function, one call level per folder level, and the writer
    // adds the commas between them.
    for (const BookmarkNode& child : folder.children) write_bookmark_node_json(out, child);
    out.end_array();
  }
  out.end_object();
}

std::string serialize_bookmark_nodes(const std::vector<BookmarkNode>& nodes) {
  std::string text;
  text.reserve(128);
  // The writer appends straight into `text`, which is complete only after the outer array is
  // closed. An empty list gives "[]".
  json::Writer out(text);
  out.begin_array();
  for (const BookmarkNode& node : nodes) write_bookmark_node_json(out, node);
  out.end_array();
  return text;
}

}  // namespace zelo::records

#pragma once

// The bookmark tree: a node is a bookmark or a folder of further nodes.

#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zelo::records {

struct BookmarkNode;

struct Bookmark {
  std::string id;
  std::string title;
  std::string url;
  std::optional<std::string> description;
  std::optional<std::string> favicon;

  friend bool operator==(const Bookmark&, const Bookmark&) = default;
};

struct BookmarkFolder {
  std::string id;
  std::string title;
  std::vector<BookmarkNode> children;  // in order

  friend bool operator==(const BookmarkFolder&, const BookmarkFolder&);
};

struct BookmarkNode {
  std::variant<Bookmark, BookmarkFolder> node;

  BookmarkNode() = default;
  BookmarkNode(Bookmark bookmark) : node(std::move(bookmark)) {}
  BookmarkNode(BookmarkFolder folder) : node(std::move(folder)) {}

  bool is_folder() const { return std::holds_alternative<BookmarkFolder>(node); }
  const Bookmark* bookmark() const { return std::get_if<Bookmark>(&node); }
  Bookmark* bookmark() { return std::get_if<Bookmark>(&node); }
  const BookmarkFolder* folder() const { return std::get_if<BookmarkFolder>(&node); }
  BookmarkFolder* folder() { return std::get_if<BookmarkFolder>(&node); }
  const std::string& id() const {
    return is_folder() ? std::get<BookmarkFolder>(node).id : std::get<Bookmark>(node).id;
  }
  const std::string& title() const {
    return is_folder() ? std::get<BookmarkFolder>(node).title : std::get<Bookmark>(node).title;
  }

  friend bool operator==(const BookmarkNode&, const BookmarkNode&) = default;
};

inline bool operator==(const BookmarkFolder& a, const BookmarkFolder& b) {
  return a.id == b.id && a.title == b.title && a.children == b.children;
}

}  // namespace zelo::records

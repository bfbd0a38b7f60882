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
  BookmarkNode(const BookmarkNode&) = default;
  BookmarkNode(BookmarkNode&&) noexcept = default;
  BookmarkNode& operator=(const BookmarkNode&) = default;
  BookmarkNode& operator=(BookmarkNode&&) noexcept = default;
  ~BookmarkNode();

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

// A folder's subtree is taken apart one level at a time, so that however
// deep a tree is (one read from the database, say), destroying it needs no
// deep call stack.
inline BookmarkNode::~BookmarkNode() {
  BookmarkFolder* top = folder();
  if (top == nullptr || top->children.empty()) return;
  std::vector<BookmarkNode> pending = std::move(top->children);
  while (!pending.empty()) {
    BookmarkNode last = std::move(pending.back());
    pending.pop_back();
    if (BookmarkFolder* inner = last.folder()) {
      for (BookmarkNode& child : inner->children) pending.push_back(std::move(child));
      inner->children.clear();
    }
  }
}

inline bool operator==(const BookmarkFolder& a, const BookmarkFolder& b) {
  return a.id == b.id && a.title == b.title && a.children == b.children;
}

}  // namespace zelo::records

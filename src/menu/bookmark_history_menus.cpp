/*
 * Turns stored bookmarks and history into menu items and puts them into the application's two
 * menus. The item builders work only on the records they are given; the refill functions pass
 * their result to the shell, and the rebuild reads the database first and then calls both refills.
 * An item's id is a fixed prefix followed by the record's id, so the prefix tells what kind of
 * entry was chosen and the rest tells which one.
 */
#include "menu/bookmark_history_menus.h"

#include <algorithm>
#include <string>
#include <utility>

#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/history_store.h"
#include "menu/menu_bar.h"
#include "text/white_space.h"

namespace zelo::menu {
namespace {

using shell::MenuItem;
using Kind = MenuItem::Kind;

MenuItem plain_item(std::string id, std::string text) {
  return {.kind = Kind::kItem, .id = std::move(id), .text = std::move(text)};
}

MenuItem bookmark_item(const records::Bookmark& bookmark) {
  return plain_item(std::string(kBookmarkOpenPrefix) + bookmark.id, bookmark.title);
}

MenuItem folder_item(const records::BookmarkFolder& folder) {
  return {.kind = Kind::kSubmenu, .id = std::string(kBookmarkFolderPrefix) + folder.id,
          .text = folder.title};
}

// The items of `nodes`, folders filled depth first, with an explicit stack.
std::vector<MenuItem> node_items(const std::vector<records::BookmarkNode>& nodes) {
  // One folder level of the walk: the list being read, the index of the node to handle next, and
  // the items made so far. `nodes` points into the caller's tree, which must stay unchanged during
  // the walk.
  struct Frame {
    const std::vector<records::BookmarkNode>* nodes;
    std::size_t next = 0;
    std::vector<MenuItem> items{};
  };
  std::vector<Frame> stack;
  stack.push_back({&nodes});
  while (true) {
    // This reference dies as soon as the stack grows or shrinks, so each branch that pushes or
    // pops goes straight back to the top of the loop without using it again.
    Frame& frame = stack.back();
    if (frame.next == frame.nodes->size()) {
      // The bottom frame is the top-level list; when it runs out, the whole tree is done. An empty
      // tree ends here on the first pass with no items.
      if (stack.size() == 1) return std::move(frame.items);
      // The finished items are moved out before pop_back destroys the frame that holds them.
      std::vector<MenuItem> children = std::move(frame.items);
      stack.pop_back();
      Frame& parent = stack.back();
      // The parent's index still points at the folder whose children have just been finished, so
      // it is read here and only then advanced. For a list of folder F, holding B, and then
      // bookmark C, B is collected in a second frame, F is added with B as its child, and C comes
      // next.
      const records::BookmarkNode& folder_node = (*parent.nodes)[parent.next++];
      MenuItem folder = folder_item(*folder_node.folder());
      folder.children = std::move(children);
      parent.items.push_back(std::move(folder));
      continue;
    }
    const records::BookmarkNode& node = (*frame.nodes)[frame.next];
    if (const records::BookmarkFolder* folder = node.folder()) {
      // `frame` is advanced past the folder once its children are done.
      stack.push_back({&folder->children});
      continue;
    }
    frame.items.push_back(bookmark_item(*node.bookmark()));
    ++frame.next;
  }
}

}  // namespace

std::vector<MenuItem> bookmark_menu_items(const std::vector<records::BookmarkNode>& tree) {
  std::vector<MenuItem> items = node_items(tree);
  if (!tree.empty()) items.push_back({.kind = Kind::kSeparator});
  items.push_back(plain_item("import-bookmarks", "Import Bookmarks\u2026"));
  items.push_back(plain_item("export-bookmarks", "Export Bookmarks\u2026"));
  return items;
}

std::vector<MenuItem> history_menu_items(const std::vector<records::HistoryEntry>& recent) {
  std::vector<MenuItem> items;
  items.push_back(plain_item("history-show-all", "Show All History"));
  items.push_back(plain_item("clear-history", "Clear History\u2026"));
  if (recent.empty()) return items;
  items.push_back({.kind = Kind::kSeparator});
  for (const records::HistoryEntry& entry : recent) {
    // Trimming serves only this test; a title with some visible text keeps its outer white space
    // in the label.
    const bool blank = text::trim_white_space(entry.title).empty();
    items.push_back(plain_item(std::string(kHistoryOpenPrefix) + entry.id,
                               blank ? entry.url : entry.title));
  }
  return items;
}

std::vector<records::HistoryEntry> history_menu_pages(
    const std::vector<records::HistoryEntry>& newest_first) {
  std::vector<records::HistoryEntry> recent;
  for (const records::HistoryEntry& entry : newest_first) {
    // The limit counts different pages, not visits read, so repeated visits to one URL do not use
    // up places in the menu.
    if (recent.size() == static_cast<std::size_t>(kHistoryMenuEntries)) break;
    // A plain search is enough, as `recent` never holds more than ten entries. Visits to a, b, a
    // in that order give a, b, each with the entry met first, which is the newest.
    const bool listed = std::any_of(recent.begin(), recent.end(),
                                    [&](const records::HistoryEntry& page) { return page.url == entry.url; });
    if (!listed) recent.push_back(entry);
  }
  return recent;
}

Result<void> refill_history_menu(shell::Application& app,
                                 const std::vector<records::HistoryEntry>& newest_first) {
  if (!app.has_submenu(kHistoryMenuId)) return {};
  return app.set_submenu_items(kHistoryMenuId, history_menu_items(history_menu_pages(newest_first)));
}

Result<void> refill_bookmarks_menu(shell::Application& app,
                                   const std::vector<records::BookmarkNode>& tree) {
  if (!app.has_submenu(kBookmarksMenuId)) return {};
  return app.set_submenu_items(kBookmarksMenuId, bookmark_menu_items(tree));
}

Result<void> rebuild_bookmark_history_menus(shell::Application& app,
                                            const browser::BrowserState& state) {
  struct Stored {
    std::vector<records::BookmarkNode> tree;
    std::vector<records::HistoryEntry> recent;
  };
  // Both reads share one database call and return together, so a failure in either leaves both
  // menus untouched.
  auto stored = database::with_database(*state.database, [](database::Connection& connection) -> Result<Stored> {
    auto tree = database::load_bookmark_tree(connection);
    if (!tree) return std::move(tree).error();
    auto recent = database::recent_history_entries(connection, kHistoryMenuEntries);
    if (!recent) return std::move(recent).error();
    return Stored{std::move(tree).value(), std::move(recent).value()};
  });
  if (!stored) return std::move(stored).error();

  // Both menus must be present here: with just one of them, neither is filled, whereas each refill
  // function asks only for its own.
  if (!app.has_submenu(kBookmarksMenuId) || !app.has_submenu(kHistoryMenuId)) return {};
  // An error here ends the rebuild before the History menu is refilled.
  if (auto filled = refill_bookmarks_menu(app, stored->tree); !filled) return filled;
  return refill_history_menu(app, stored->recent);
}

}  // namespace zelo::menu

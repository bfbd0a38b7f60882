/*
 * Turns menu trees into plain text, one line per item, and compares the whole text with what is
 * expected, so a changed label, id, accelerator, mark or position shows up as a difference. The
 * same describer serves the fixed menu bar and the item lists made from bookmarks and from
 * history. Small builders supply the bookmark nodes and history entries. One test leaves the
 * describer aside, because it recurses, and walks a tree 100,000 levels deep with loops.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"

namespace zelo::menu {
namespace {

using shell::MenuItem;
using Kind = MenuItem::Kind;

// One line per item: its menu path, kind, id, label, accelerator, mark.
void describe(const std::vector<MenuItem>& items, const std::string& path, std::string& out) {
  // Items are visited depth first, so the lines of a submenu's children directly follow its own
  // line. At the top level the path is empty, which is why those lines start with a space.
  for (const MenuItem& item : items) {
    switch (item.kind) {
      // Separators and the predefined edit and quit items are described by kind alone. The
      // continue belongs to the for loop and skips the label, id and accelerator below.
      case Kind::kSeparator: out += path + " ---\n"; continue;
      case Kind::kUndo: out += path + " <undo>\n"; continue;
      case Kind::kRedo: out += path + " <redo>\n"; continue;
      case Kind::kCut: out += path + " <cut>\n"; continue;
      case Kind::kCopy: out += path + " <copy>\n"; continue;
      case Kind::kPaste: out += path + " <paste>\n"; continue;
      case Kind::kSelectAll: out += path + " <select all>\n"; continue;
      case Kind::kQuit: out += path + " <quit>\n"; continue;
      default: break;
    }
    out += path + " " + item.text + " [" + item.id + "]";
    if (!item.accelerator.empty()) out += " " + item.accelerator;
    if (item.kind == Kind::kCheck) out += item.checked ? " (checked)" : " (unchecked)";
    // The normal state is left out: an item without "(disabled)" in the expected text is enabled.
    if (!item.enabled) out += " (disabled)";
    out += "\n";
    // Children are described for submenus alone, with the label added to the path: "/View" and
    // "Tabs Position" give "/View/Tabs Position".
    if (item.kind == Kind::kSubmenu) describe(item.children, path + "/" + item.text, out);
  }
}

std::string describe(const std::vector<MenuItem>& items) {
  std::string out;
  describe(items, "", out);
  return out;
}

TEST(MenuBar, HoldsEveryMenuItemIdAndAcceleratorInOrder) {
  // Next Tab and Previous Tab appear twice because an item carries one accelerator; the second
  // pair has its own ids ending in "-page". The Bookmarks and History menus are present but have
  // no children yet. Left is the one checked tab position.
  EXPECT_EQ(describe(build_menu_bar()),
            " File []\n"
            "/File New Tab [shortcut-new-tab] CmdOrCtrl+T\n"
            "/File New Private Tab [shortcut-new-private-tab] CmdOrCtrl+Shift+N\n"
            "/File Close Tab [shortcut-close-tab] CmdOrCtrl+W\n"
            "/File Reopen Closed Tab [shortcut-reopen-closed-tab] CmdOrCtrl+Shift+T\n"
            "/File Next Tab [shortcut-next-tab] Ctrl+Tab\n"
            "/File Previous Tab [shortcut-previous-tab] Ctrl+Shift+Tab\n"
            "/File Next Tab [shortcut-next-tab-page] Ctrl+PageDown\n"
            "/File Previous Tab [shortcut-previous-tab-page] Ctrl+PageUp\n"
            "/File ---\n"
            "/File Settings\u2026 [open-settings] CmdOrCtrl+,\n"
            "/File ---\n"
            "/File <quit>\n"
            " Edit []\n"
            "/Edit <undo>\n"
            "/Edit <redo>\n"
            "/Edit ---\n"
            "/Edit <cut>\n"
            "/Edit <copy>\n"
            "/Edit <paste>\n"
            "/Edit ---\n"
            "/Edit <select all>\n"
            " View [view-menu]\n"
            "/View Show History [show-history]\n"
            "/View Show Downloads [show-downloads]\n"
            "/View ---\n"
            "/View Tabs Position [tab-position-menu]\n"
            "/View/Tabs Position Left [tab-position-left] (checked)\n"
            "/View/Tabs Position Right [tab-position-right] (unchecked)\n"
            "/View/Tabs Position Top [tab-position-top] (unchecked)\n"
            "/View/Tabs Position Bottom [tab-position-bottom] (unchecked)\n"
            "/View ---\n"
            "/View Focus Address Bar [shortcut-focus-address] CmdOrCtrl+L\n"
            "/View Find in Page [shortcut-find] CmdOrCtrl+F\n"
            "/View Reload Page [shortcut-reload] CmdOrCtrl+R\n"
            "/View Back [shortcut-go-back] Alt+Left\n"
            "/View Forward [shortcut-go-forward] Alt+Right\n"
            "/View ---\n"
            "/View Zoom In [zoom-in] CmdOrCtrl+Shift+=\n"
            "/View Zoom Out [zoom-out] CmdOrCtrl+-\n"
            "/View ---\n"
            "/View Actual Size [zoom-reset] CmdOrCtrl+0\n"
            " Bookmarks [bookmarks-menu]\n"
            " History [history-menu]\n"
            " Help []\n"
            "/Help Show Shortcuts [show-shortcuts]\n");
}

// Wraps a bookmark as a tree node. The address is the same for all of them, since the descriptions
// compared below do not show it.
records::BookmarkNode bookmark(std::string id, std::string title) {
  records::Bookmark made;
  made.id = std::move(id);
  made.title = std::move(title);
  made.url = "https://b.test/";
  return made;
}

records::BookmarkNode folder(std::string id, std::string title,
                             std::vector<records::BookmarkNode> children) {
  return records::BookmarkFolder{std::move(id), std::move(title), std::move(children)};
}

TEST(BookmarkMenu, EmptyTreeHasOnlyImportAndExport) {
  // With no bookmarks there is no separator either; it appears once there are nodes above the two
  // fixed items.
  EXPECT_EQ(describe(bookmark_menu_items({})),
            " Import Bookmarks\u2026 [import-bookmarks]\n"
            " Export Bookmarks\u2026 [export-bookmarks]\n");
}

TEST(BookmarkMenu, FoldersBecomeSubmenusInTreeOrderAndTitlesStayAsTheyAre) {
  // Titles with &, angle brackets and underscores must arrive unchanged, without being taken as
  // mnemonics or markup. The tree also holds an untitled bookmark and an empty folder.
  std::vector<records::BookmarkNode> tree = {
      bookmark("1", "Mail & <News>_today"),
      folder("2", "Work", {bookmark("3", ""), folder("4", "Empty", {}),
                           folder("5", "Deep", {bookmark("6", "Six")})}),
      bookmark("7", "Seven"),
  };
  // The two spaces after "/Work" are the empty title of bookmark 3. The empty folder 4 still gets
  // its submenu line, with no lines below it.
  EXPECT_EQ(describe(bookmark_menu_items(tree)),
            " Mail & <News>_today [bookmark-open-1]\n"
            " Work [bookmark-folder-2]\n"
            "/Work  [bookmark-open-3]\n"
            "/Work Empty [bookmark-folder-4]\n"
            "/Work Deep [bookmark-folder-5]\n"
            "/Work/Deep Six [bookmark-open-6]\n"
            " Seven [bookmark-open-7]\n"
            " ---\n"
            " Import Bookmarks\u2026 [import-bookmarks]\n"
            " Export Bookmarks\u2026 [export-bookmarks]\n");
}

TEST(BookmarkMenu, AVeryDeepTreeIsBuiltWithoutRecursion) {
  records::BookmarkNode deepest = bookmark("leaf", "Leaf");
  constexpr int kDepth = 100000;
  // The tree is built from the inside out: each round moves the current node into a one-element
  // list and wraps that in a new folder. Moving avoids copying the chain built so far, which would
  // itself recurse.
  for (int level = 0; level < kDepth; ++level) {
    std::vector<records::BookmarkNode> children;
    children.push_back(std::move(deepest));
    deepest = folder("f" + std::to_string(level), "F", std::move(children));
  }
  std::vector<records::BookmarkNode> tree;
  tree.push_back(std::move(deepest));
  std::vector<MenuItem> items = bookmark_menu_items(tree);
  // Follows the first child through each submenu with a pointer and counts the levels, so that the
  // check does not depend on stack depth either.
  const MenuItem* item = &items.front();
  int depth = 0;
  while (item->kind == Kind::kSubmenu) {
    item = &item->children.front();
    ++depth;
  }
  // A nonfatal check, so after a mismatch the test still reaches the code that takes the trees
  // apart.
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(item->id, "bookmark-open-leaf");
  // Both trees are taken apart level by level, so that their destructors
  // do not recurse 100,000 deep either.
  auto flatten_menu = [](std::vector<MenuItem> items) {
    // The children are moved into a separate vector first, because they live inside the element
    // that the assignment destroys. By then that element has no children left, so each destructor
    // call goes one level deep.
    while (!items.empty() && !items.front().children.empty()) {
      std::vector<MenuItem> next = std::move(items.front().children);
      items = std::move(next);
    }
  };
  auto flatten_tree = [](std::vector<records::BookmarkNode> nodes) {
    // folder() gives null for a bookmark, so the loop ends at the leaf.
    while (!nodes.empty() && nodes.front().folder() != nullptr) {
      std::vector<records::BookmarkNode> next = std::move(nodes.front().folder()->children);
      nodes = std::move(next);
    }
  };
  // The trees must be moved in. Passing copies would leave the deep originals to be destroyed at
  // the end of the test.
  flatten_menu(std::move(items));
  flatten_tree(std::move(tree));
}

records::HistoryEntry visit(std::string id, std::string url, std::string title) {
  records::HistoryEntry entry;
  entry.id = std::move(id);
  entry.url = std::move(url);
  entry.title = std::move(title);
  return entry;
}

TEST(HistoryMenu, EmptyHistoryHasOnlyTheTwoFixedItems) {
  // As with the bookmarks, an empty list brings no separator.
  EXPECT_EQ(describe(history_menu_items({})),
            " Show All History [history-show-all]\n"
            " Clear History\u2026 [clear-history]\n");
}

TEST(HistoryMenu, BlankTitlesShowTheUrlAndOtherTitlesStayUntrimmed) {
  // A title of ideographic and no-break spaces counts as blank too, not just ASCII spaces. A title
  // with other text keeps its leading spaces: the last line below has three, one after the empty
  // path and two from the title.
  EXPECT_EQ(describe(history_menu_items({
                visit("9", "https://a.test/", "   "),
                visit("8", "https://b.test/", ""),
                visit("7", "https://c.test/", "\u3000\u00a0"),
                visit("6", "https://d.test/", "  Leading"),
            })),
            " Show All History [history-show-all]\n"
            " Clear History\u2026 [clear-history]\n"
            " ---\n"
            " https://a.test/ [history-open-9]\n"
            " https://b.test/ [history-open-8]\n"
            " https://c.test/ [history-open-7]\n"
            "   Leading [history-open-6]\n");
}

}  // namespace
}  // namespace zelo::menu

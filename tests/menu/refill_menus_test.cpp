/*
 * Runs the refill functions against an in-memory shell that holds a menu bar and records which
 * menus were changed. The fixture installs the full bar and then clears the record, so a test sees
 * the changes of its own refills. Helpers make visits and bookmarks with predictable ids, which
 * lets the expected menus be written as short lists of ids. The tests cover which visits are
 * shown, when a refill changes nothing, and a bar that lacks the menus.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::menu {
namespace {

using shell::MenuItem;

// The title has a fixed prefix and so is never blank, which keeps the fallback to the address out
// of these tests.
records::HistoryEntry visit(int id, std::string url) {
  records::HistoryEntry entry;
  entry.id = std::to_string(id);
  entry.title = "Page " + url;
  entry.url = "https://" + url + ".test/";
  return entry;
}

// Visits of the given pages, newest first, with ids counting down to 1.
std::vector<records::HistoryEntry> visits(const std::vector<std::string>& pages) {
  std::vector<records::HistoryEntry> out;
  int id = static_cast<int>(pages.size());
  for (const std::string& page : pages) out.push_back(visit(id--, page));
  return out;
}

std::vector<records::BookmarkNode> bookmarks(int count) {
  std::vector<records::BookmarkNode> tree;
  for (int i = 0; i < count; ++i) {
    records::Bookmark bookmark;
    bookmark.id = "b" + std::to_string(i);
    bookmark.title = "Bookmark " + std::to_string(i);
    bookmark.url = "https://b" + std::to_string(i) + ".test/";
    tree.push_back(std::move(bookmark));
  }
  return tree;
}

// The result is a reference into bar, which the caller must keep alive. The next call with the
// same vector overwrites it, so a menu that is needed later has to be copied.
const MenuItem& shown_menu(const shell::testing::InMemoryShell& shell, std::string_view id,
                           std::vector<MenuItem>& bar) {
  bar = shell.shown_menu_bar();
  for (const MenuItem& menu : bar) {
    if (menu.id == id) return menu;
  }
  throw std::runtime_error("no such menu");
}

class RefillTest : public testing::Test {
 protected:
  RefillTest() {
    EXPECT_TRUE(install_menu_bar(shell_).ok());
    // Installing the bar may itself be recorded as a change, so the record is emptied before the
    // test body runs.
    shell_.clear_menu_changes();
  }

  std::vector<std::string> history_ids() {
    std::vector<std::string> out;
    for (const MenuItem& item : shown_menu(shell_, kHistoryMenuId, bar_).children) {
      out.push_back(item.kind == MenuItem::Kind::kSeparator ? "---" : item.id);
    }
    return out;
  }

  shell::testing::InMemoryShell shell_;
  std::vector<MenuItem> bar_;
};

TEST_F(RefillTest, TheHistoryMenuListsTheNewestVisitOfTheFirstTenPages) {
  struct Case {
    const char* what;
    std::vector<std::string> pages;  // newest first
    std::vector<std::string> ids;    // after the two fixed items and the separator
  };
  // A page counts once, at its newest visit, and repeats do not use up any of the ten places. In
  // the last case the thirteen visits have ids 13 to 1; the repeats of "a" at 12 and 10 are
  // skipped, and ten pages are full at id 2, which leaves out "k".
  const Case cases[] = {
      {"no history", {}, {}},
      {"three pages", {"c", "b", "a"}, {"3", "2", "1"}},
      {"a page visited again", {"a", "b", "a"}, {"3", "2"}},
      {"twelve pages", {"l", "k", "j", "i", "h", "g", "f", "e", "d", "c", "b", "a"},
       {"12", "11", "10", "9", "8", "7", "6", "5", "4", "3"}},
      {"repeats among the newest",
       {"a", "a", "b", "a", "c", "d", "e", "f", "g", "h", "i", "j", "k"},
       {"13", "11", "9", "8", "7", "6", "5", "4", "3", "2"}},
  };
  // The cases share one shell, so each refill must also replace the items left by the case before.
  for (const Case& c : cases) {
    ASSERT_TRUE(refill_history_menu(shell_, visits(c.pages)).ok()) << c.what;
    std::vector<std::string> expected = {"history-show-all", "clear-history"};
    if (!c.ids.empty()) expected.push_back("---");
    for (const std::string& id : c.ids) expected.push_back(std::string(kHistoryOpenPrefix) + id);
    EXPECT_EQ(history_ids(), expected) << c.what;
  }
}

TEST_F(RefillTest, EachRefillTouchesItsOwnMenuAndOnlyWhenItChanges) {
  const std::vector<records::BookmarkNode> tree = bookmarks(1000);
  ASSERT_TRUE(refill_bookmarks_menu(shell_, tree).ok());
  EXPECT_EQ(shell_.menu_changes(), std::vector<std::string>{std::string(kBookmarksMenuId)});
  // A copy, not a reference, because the later lookup writes into bar_ again.
  const MenuItem bookmarks_before = shown_menu(shell_, kBookmarksMenuId, bar_);

  struct Step {
    const char* what;
    std::vector<std::string> pages;
    std::vector<std::string> changes;
  };
  // Each step is compared with the menu left by the step before. In the last one the items go from
  // ids 2, 1 to 3, 2: the pages are the same, but the entry for "a" now points to another visit,
  // so the menu changes.
  const Step steps[] = {
      {"a first visit", {"a"}, {std::string(kHistoryMenuId)}},
      {"the same list again", {"a"}, {}},
      {"a new visit", {"b", "a"}, {std::string(kHistoryMenuId)}},
      {"the same page again: its newer visit is another item", {"a", "b", "a"},
       {std::string(kHistoryMenuId)}},
  };
  for (const Step& step : steps) {
    shell_.clear_menu_changes();
    ASSERT_TRUE(refill_history_menu(shell_, visits(step.pages)).ok()) << step.what;
    EXPECT_EQ(shell_.menu_changes(), step.changes) << step.what;
  }
  EXPECT_EQ(shown_menu(shell_, kBookmarksMenuId, bar_), bookmarks_before);

  // Older visits past the first ten pages do not show.
  std::vector<records::HistoryEntry> eleven = visits({"k", "j", "i", "h", "g", "f", "e", "d", "c", "b", "a"});
  ASSERT_TRUE(refill_history_menu(shell_, eleven).ok());
  shell_.clear_menu_changes();
  // The last entry is the eleventh page and is not shown, so a new title for it leaves the items
  // equal and nothing is written. The unchanged bookmark tree is skipped in the same way.
  eleven.back().title = "Retitled";
  ASSERT_TRUE(refill_history_menu(shell_, eleven).ok());
  ASSERT_TRUE(refill_bookmarks_menu(shell_, tree).ok());
  EXPECT_TRUE(shell_.menu_changes().empty());
}

TEST_F(RefillTest, ABarWithoutTheMenuIsLeftAlone) {
  // This bar has neither menu. A refill then reports success and neither adds the menu nor records
  // a change.
  const std::vector<MenuItem> bar = {{.kind = MenuItem::Kind::kSubmenu, .id = "view-menu", .text = "View"}};
  ASSERT_TRUE(shell_.set_menu_bar(bar).ok());
  shell_.clear_menu_changes();
  EXPECT_TRUE(refill_history_menu(shell_, visits({"a"})).ok());
  EXPECT_TRUE(refill_bookmarks_menu(shell_, bookmarks(1)).ok());
  EXPECT_EQ(shell_.menu_bar(), bar);
  EXPECT_TRUE(shell_.menu_changes().empty());
}

}  // namespace
}  // namespace zelo::menu

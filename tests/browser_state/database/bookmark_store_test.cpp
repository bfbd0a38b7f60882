/*
 * Runs the bookmark store against a real database: trees are written with replace_bookmark_tree,
 * read back with load_bookmark_tree, and in places compared with the raw rows. Bookmarks are rows
 * linked by parent id and position, while page images sit in a separate favicons table keyed by
 * page URL and are joined in on reading. That split explains much of what is tested: replacing the
 * tree leaves favicons behind, and what a bookmark brings as its favicon may be image data or just
 * an address.
 */
#include <gtest/gtest.h>

#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/favicon_store.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

// An absent description or favicon differs from an empty one: std::nullopt is stored as NULL, an
// empty string as empty text.
Bookmark mark(std::string id, std::string title, std::string url,
              std::optional<std::string> description = std::nullopt,
              std::optional<std::string> favicon = std::nullopt) {
  return Bookmark{std::move(id), std::move(title), std::move(url), std::move(description), std::move(favicon)};
}

BookmarkFolder folder(std::string id, std::string title, std::vector<BookmarkNode> children = {}) {
  return BookmarkFolder{std::move(id), std::move(title), std::move(children)};
}

class BookmarkStoreTest : public testing_support::DatabaseTest {
 protected:
  // A failed load is recorded as a test failure and gives an empty tree, so the calling test runs
  // on instead of touching a missing value.
  std::vector<BookmarkNode> load() {
    auto tree = load_bookmark_tree(db());
    EXPECT_TRUE(tree.ok()) << (tree.ok() ? "" : tree.message());
    return tree.ok() ? std::move(tree).value() : std::vector<BookmarkNode>{};
  }
  void replace(const std::vector<BookmarkNode>& tree) {
    auto done = replace_bookmark_tree(db(), tree);
    // ASSERT leaves just this helper. The calling test continues after a failed replace, though it
    // is marked as failed.
    ASSERT_TRUE(done.ok()) << done.message();
  }
};

TEST_F(BookmarkStoreTest, TreeRoundTripsInOrderWithRowsAsDocumented) {
  REQUIRE_SQLITE3_SHELL();
  std::vector<BookmarkNode> tree{
      mark("b1", "First", "https://one.example/", std::string()),
      folder("f1", "Folder",
             {mark("b2", "Inner", "https://two.example/", "described"),
              folder("f2", "Empty"),
              folder("f3", "Deeper", {mark("b3", "Deepest", "https://three.example/")})}),
      mark("b4", "Last", "https://four.example/"),
  };
  replace(tree);
  EXPECT_EQ(testing_support::describe(load()), testing_support::describe(tree));
  // Ordering by rowid shows the order of insertion: a parent goes in before its children, as the
  // foreign key on parent_id needs. Positions restart at 0 under each parent, so b4 gets 2 as the
  // third top-level node, although six rows precede it. The '-' marks NULL, which tells b1's empty
  // description from b3's missing one.
  EXPECT_EQ(shell("SELECT id, ifnull(parent_id,'-'), position, kind, title, ifnull(url,'-'), "
                  "ifnull(description,'-') FROM bookmarks ORDER BY rowid;"),
            "b1|-|0|bookmark|First|https://one.example/|\n"
            "f1|-|1|folder|Folder|-|-\n"
            "b2|f1|0|bookmark|Inner|https://two.example/|described\n"
            "f2|f1|1|folder|Empty|-|-\n"
            "f3|f1|2|folder|Deeper|-|-\n"
            "b3|f3|0|bookmark|Deepest|https://three.example/|-\n"
            "b4|-|2|bookmark|Last|https://four.example/|-\n");
}

TEST_F(BookmarkStoreTest, TextsWithNulCharactersComeBackWhole) {
  // The explicit length keeps the NUL and what follows it; built from the bare literal, the string
  // would end after "a". The store has to bind and read text by length for the same reason.
  std::string title("a\0b", 3);
  std::vector<BookmarkNode> tree{BookmarkFolder{std::string("f\0", 2), title, {Bookmark{"b", title, std::string("u\0v", 3), title, std::nullopt}}}};
  replace(tree);
  EXPECT_EQ(load(), tree);
}

// Storing an empty tree removes the bookmarks, yet the image saved with the first tree stays under
// its page URL.
TEST_F(BookmarkStoreTest, EmptyTreeAndReplacingKeepsFavicons) {
  EXPECT_TRUE(load().empty());
  replace({mark("b", "B", "https://b.example/", std::nullopt, "data:image/png;base64,AA==")});
  replace({});
  EXPECT_TRUE(load().empty());
  EXPECT_EQ(shell("SELECT page_url, data_url FROM favicons;"), "https://b.example/|data:image/png;base64,AA==\n");
}

TEST_F(BookmarkStoreTest, DuplicateIdFailsAndLeavesEverythingAsItWas) {
  std::vector<BookmarkNode> old_tree{mark("a", "A", "https://a.example/")};
  replace(old_tree);
  std::string favicons_before = shell("SELECT * FROM favicons;");
  // The bookmark x and its image come first and are fine by themselves; the folder with the same
  // id then breaks the primary key. By that time the old tree has to make way as well, so finding
  // it again below shows that the whole replacement was undone.
  auto failed = replace_bookmark_tree(
      db(), {mark("x", "X", "https://x.example/", std::nullopt, "data:image/gif;base64,R0"),
             folder("x", "Same id")});
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "UNIQUE constraint failed: bookmarks.id");
  EXPECT_EQ(load(), old_tree);
  EXPECT_EQ(shell("SELECT * FROM favicons;"), favicons_before);
}

TEST_F(BookmarkStoreTest, ReadSkipsUnreachableRowsAndToleratesOddRows) {
  // Foreign keys are switched off for the insert because 'orphan' names a parent that does not
  // exist and would be refused. Reading starts at rows without a parent, so the orphan and the
  // loops are not reached, and neither is the row whose parent is a bookmark. The url and
  // description on the folder 'top' are dropped.
  exec(R"sql(
    PRAGMA foreign_keys = OFF;
    INSERT INTO bookmarks(id, parent_id, position, kind, title, url, description) VALUES
      ('top', NULL, 0, 'folder', 'Top', 'https://ignored.example/', 'ignored'),
      ('early', 'top', 1, 'bookmark', 'Early', NULL, NULL),
      ('late', 'top', 1, 'bookmark', 'Late', 'https://late.example/', ''),
      ('orphan', 'nowhere', 0, 'bookmark', 'Orphan', 'https://o.example/', NULL),
      ('under-bookmark', 'late', 0, 'bookmark', 'Under', 'https://u.example/', NULL),
      ('loop-a', 'loop-b', 0, 'folder', 'A', NULL, NULL),
      ('loop-b', 'loop-a', 0, 'folder', 'B', NULL, NULL),
      ('self', 'self', 0, 'folder', 'Self', NULL, NULL);
    PRAGMA foreign_keys = ON;
  )sql");
  // Equal positions keep insertion order; a NULL url reads as empty text.
  std::vector<BookmarkNode> expected{folder(
      "top", "Top",
      {mark("early", "Early", ""), mark("late", "Late", "https://late.example/", std::string())})};
  EXPECT_EQ(testing_support::describe(load()), testing_support::describe(expected));
}

// Text starting with "data:image/" is image data: it fills data_url and mime_type, and becomes
// icon_url just when no row exists yet. Other text is an address: it becomes icon_url, and stored
// image data survives only if the address is unchanged.
TEST_F(BookmarkStoreTest, BookmarkFaviconUpsertRules) {
  REQUIRE_SQLITE3_SHELL();
  const std::string page = "https://p.example/";
  struct Case {
    const char* name;
    std::optional<std::string> stored_icon;  // nothing: no row before
    std::optional<std::string> stored_data;
    std::string favicon;                      // what the bookmark brings
    std::string expected;                     // icon_url|mime_type|data_url
  } cases[] = {
      {"new row with data", std::nullopt, std::nullopt, "data:image/png;base64,AA==",
       "data:image/png;base64,AA==|image/png|data:image/png;base64,AA=="},
      {"new row with an address", std::nullopt, std::nullopt, "https://p.example/i.ico",
       "https://p.example/i.ico|-|-"},
      {"data keeps the fetched address", std::string("https://p.example/i.ico"), std::nullopt,
       "data:image/png;base64,AA==", "https://p.example/i.ico|image/png|data:image/png;base64,AA=="},
      {"another address clears the data", std::string("https://p.example/i.ico"),
       std::string("data:image/gif;base64,R0"), "https://p.example/other.ico",
       "https://p.example/other.ico|-|-"},
      {"the same address keeps the data", std::string("https://p.example/i.ico"),
       std::string("data:image/gif;base64,R0"), "https://p.example/i.ico",
       "https://p.example/i.ico|image/gif|data:image/gif;base64,R0"},
      {"an empty favicon is an address", std::string("https://p.example/i.ico"),
       std::string("data:image/gif;base64,R0"), "", "|-|-"},
      {"capitals are no image data", std::nullopt, std::nullopt, "DATA:IMAGE/PNG;base64,AA==",
       "DATA:IMAGE/PNG;base64,AA==|-|-"},
  };
  for (const Case& c : cases) {
    // Replacing bookmarks leaves favicons in place, so the row of the previous case has to be
    // removed by hand.
    exec("DELETE FROM favicons;");
    // Without a stored icon the table stays empty and the case tests the insert; otherwise this
    // row makes it an update. The type image/gif goes in only together with data.
    if (c.stored_icon) {
      ASSERT_TRUE(save_page_favicon(db(), page, *c.stored_icon,
                                    c.stored_data ? std::optional<std::string>("image/gif") : std::nullopt,
                                    c.stored_data).ok());
    }
    replace({mark("b", "B", page, std::nullopt, c.favicon)});
    EXPECT_EQ(shell("SELECT icon_url, ifnull(mime_type,'-'), ifnull(data_url,'-') FROM favicons;"),
              c.expected + "\n")
        << c.name;
  }
}

TEST_F(BookmarkStoreTest, ReadJoinsTheStoredImageOfThePage) {
  replace({mark("b", "B", "https://p.example/"), mark("c", "C", "https://q.example/", std::nullopt, "https://q.example/i.ico")});
  // The image is saved after the bookmark, which itself brought none. The load still finds it,
  // since the two are matched by page URL at reading time.
  ASSERT_TRUE(save_page_favicon(db(), "https://p.example/", "https://p.example/i.png", "image/png",
                                "data:image/png;base64,AA==").ok());
  auto tree = load();
  ASSERT_EQ(tree.size(), 2u);
  EXPECT_EQ(tree[0].bookmark()->favicon, "data:image/png;base64,AA==");
  EXPECT_EQ(tree[1].bookmark()->favicon, std::nullopt);  // an address is no image
}

// Storing, loading and finally destroying these trees meets 100000 nested folders. Code that calls
// itself once per level could exhaust the stack in any of these steps.
TEST_F(BookmarkStoreTest, DeepTreesNeedNoDeepCallStack) {
  constexpr int kDepth = 100000;
  BookmarkNode deepest = mark("leaf", "Leaf", "https://leaf.example/");
  // Builds from the inside out: the leaf goes into f99999, that into f99998, and so on until f0 is
  // the outermost folder.
  for (int level = kDepth - 1; level >= 0; --level) {
    BookmarkFolder parent = folder("f" + std::to_string(level), "Level");
    parent.children.push_back(std::move(deepest));  // a braced list would copy the subtree
    deepest = std::move(parent);
  }
  std::vector<BookmarkNode> tree;
  tree.push_back(std::move(deepest));  // a braced list would copy the subtree, recursively
  replace(tree);
  auto loaded = load();
  ASSERT_EQ(loaded.size(), 1u);
  const BookmarkNode* node = &loaded[0];
  int depth = 0;
  // The walk is a loop for the same reason. It counts folders and not the leaf, so the depth must
  // equal kDepth exactly.
  while (node->is_folder()) {
    ASSERT_EQ(node->folder()->children.size(), 1u);
    node = &node->folder()->children[0];
    ++depth;
  }
  EXPECT_EQ(depth, kDepth);
  EXPECT_EQ(node->id(), "leaf");
}

TEST_F(BookmarkStoreTest, InsertStopsAtTheFirstFailureWithoutRollingBack) {
  // No row has the id "missing", so the foreign key already refuses the first node under that
  // parent.
  auto failed = insert_bookmark_nodes(db(), {mark("a", "A", "u"), mark("b", "B", "u")}, std::string("missing"));
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "FOREIGN KEY constraint failed");
}

}  // namespace
}  // namespace zelo::database

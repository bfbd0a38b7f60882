// Bookmark files written by other browsers, read by our importer, and the
// round trip export -> import -> export.

#include <gtest/gtest.h>

#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/netscape_bookmarks.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

using testing_support::TempDir;

constexpr const char* kChromiumFile = "/usr/share/chromium/initial_bookmarks.html";
constexpr const char* kFirefoxOmni = "/usr/lib/firefox-esr/browser/omni.ja";
constexpr const char* kFirefoxEntry = "chrome/browser/content/browser/default-bookmarks.html";

struct Counts {
  int folders = 0;
  int bookmarks = 0;
  int with_icon = 0;
};

// Walks the tree with an explicit stack of pointers to child lists instead of recursion, so
// nesting depth costs no call stack. The pointers stay valid because the tree is const here and no
// list is changed during the walk. Lists are visited in no particular order, which is fine for
// totals. A folder holding three bookmarks with icons gives {1, 3, 3}.
Counts count(const std::vector<BookmarkNode>& nodes) {
  Counts counts;
  std::vector<const std::vector<BookmarkNode>*> pending{&nodes};
  while (!pending.empty()) {
    const auto* list = pending.back();
    pending.pop_back();
    for (const BookmarkNode& node : *list) {
      if (const auto* folder = node.folder()) {
        ++counts.folders;
        pending.push_back(&folder->children);
      } else {
        ++counts.bookmarks;
        if (node.bookmark()->favicon) ++counts.with_icon;
      }
    }
  }
  return counts;
}

// Imports `text` into a fresh database, moves what was imported to the top
// level (as a user tidying up would) and exports it.
struct Imported {
  std::vector<BookmarkNode> nodes;
  std::string exported;
};

// The returned nodes are read back from the database after the export, so they show what storage
// kept and not just what the importer returned.
Imported import_and_export(const std::filesystem::path& folder, const std::string& text) {
  auto opened = open_browser_database(folder / "browser.sqlite");
  EXPECT_TRUE(opened.ok());
  Connection& db = *opened;
  auto tree = import_bookmarks_netscape(db, text);
  EXPECT_TRUE(tree.ok()) << (tree.ok() ? "" : tree.message());
  // The importer is expected to return one folder that wraps the file's whole content. Any other
  // shape gives an empty result, which callers notice through their checks on counts and sizes.
  if (!tree.ok() || tree->size() != 1 || !(*tree)[0].is_folder()) return {};
  // Dropping the wrapper matters for the round trip: left in place, it would be exported as a
  // folder and wrapped again by the next import, so each pass would nest one level deeper and the
  // exports could never match.
  std::vector<BookmarkNode> children = (*tree)[0].folder()->children;
  EXPECT_TRUE(replace_bookmark_tree(db, children).ok());
  auto exported = export_bookmarks_netscape(db);
  EXPECT_TRUE(exported.ok());
  auto reread = load_bookmark_tree(db);
  return Imported{reread.ok() ? std::move(reread).value() : std::vector<BookmarkNode>{},
                  exported.ok() ? std::move(exported).value() : std::string()};
}

// Runs two passes in separate databases and compares the second export with the first, not with
// the original, whose layout is another browser's.
void expect_round_trip(const std::string& original, Counts expected) {
  TempDir first_dir, second_dir;
  Imported first = import_and_export(first_dir.path(), original);
  Counts found = count(first.nodes);
  EXPECT_EQ(found.folders, expected.folders);
  EXPECT_EQ(found.bookmarks, expected.bookmarks);
  EXPECT_EQ(found.with_icon, expected.with_icon);
  Imported second = import_and_export(second_dir.path(), first.exported);
  // Two failed passes would both export nothing and compare as equal, so the first export must
  // have content.
  EXPECT_FALSE(first.exported.empty());
  EXPECT_EQ(second.exported, first.exported);
  EXPECT_EQ(testing_support::describe(second.nodes, false), testing_support::describe(first.nodes, false));
}

TEST(RealBookmarkFiles, ChromiumInitialBookmarks) {
  if (!std::filesystem::exists(kChromiumFile)) GTEST_SKIP() << kChromiumFile << " is missing (package chromium)";
  std::string text = testing_support::read_file(kChromiumFile);
  TempDir dir;
  Imported imported = import_and_export(dir.path(), text);
  ASSERT_EQ(imported.nodes.size(), 1u);
  const BookmarkFolder& bar = *imported.nodes[0].folder();
  EXPECT_EQ(bar.title, "Bookmarks Bar");
  ASSERT_EQ(bar.children.size(), 3u);
  const Bookmark& debian = *bar.children[0].bookmark();
  EXPECT_EQ(debian.title, "Debian.org");
  EXPECT_EQ(debian.url, "https://www.debian.org/");
  ASSERT_TRUE(debian.favicon.has_value());
  // Searching backwards from position 0 can match only at the start, which makes this a prefix
  // test.
  EXPECT_EQ(debian.favicon->rfind("data:image/png;base64,iVBORw0KGgo", 0), 0u);
  expect_round_trip(text, Counts{1, 3, 3});
}

TEST(RealBookmarkFiles, FirefoxEsrDefaultBookmarks) {
  if (!std::filesystem::exists(kFirefoxOmni)) GTEST_SKIP() << kFirefoxOmni << " is missing (package firefox-esr)";
  if (std::system("unzip -v >/dev/null 2>&1") != 0) GTEST_SKIP() << "unzip is not installed";
  TempDir dir;
  auto extracted = dir / "default-bookmarks.html";
  std::string command = "unzip -p " + testing_support::shell_quote(kFirefoxOmni) + " " + kFirefoxEntry + " > " +
                        testing_support::shell_quote(extracted.string()) + " 2>/dev/null";
  (void)std::system(command.c_str());
  std::string text = testing_support::read_file(extracted);
  // The exit status of unzip is ignored; the text decides. The shell creates the output file even
  // when the entry is missing, so that case reads as empty text and skips.
  if (text.find("NETSCAPE-Bookmark-file-1") == std::string::npos) {
    GTEST_SKIP() << "this Firefox ESR keeps no default bookmark file at " << kFirefoxEntry;
  }
  Imported imported = import_and_export(dir.path(), text);
  Counts found = count(imported.nodes);
  ASSERT_GE(found.folders, 1);
  ASSERT_GE(found.bookmarks, 1);
  // Raw "&" in an address without a reference after it stays as written.
  bool found_query = false;
  // The same stack walk as in count(), here looking at addresses.
  std::vector<const std::vector<BookmarkNode>*> pending{&imported.nodes};
  while (!pending.empty()) {
    const auto* list = pending.back();
    pending.pop_back();
    for (const auto& node : *list) {
      if (node.folder()) {
        pending.push_back(&node.folder()->children);
      } else if (node.bookmark()->url.find("utm_source=firefox-browser&utm_medium=") != std::string::npos) {
        found_query = true;
      }
    }
  }
  EXPECT_TRUE(found_query);
  // The expected counts come from the import above, so this checks that repeated imports agree,
  // whatever number of bookmarks this Firefox ships.
  expect_round_trip(text, found);
}

}  // namespace
}  // namespace zelo::database

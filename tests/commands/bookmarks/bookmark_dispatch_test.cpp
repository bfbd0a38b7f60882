// The bookmark commands as the UI calls them: through the shell's IPC, the
// capability table and the dispatcher's argument reading.

#include <gtest/gtest.h>

#include "browser_state/database/netscape_bookmarks.h"
#include "storage_commands_fixture.h"

namespace zelo::commands {
namespace {

using zelo::testing::ok;

TEST_F(StorageDispatchTest, BookmarksRoundTripThroughTheUi) {
  const std::string tree =
      R"([{"type":"folder","id":"f","title":"F","children":[{"type":"bookmark","id":"b","title":"B","url":"https://b/","description":""}]}])";
  EXPECT_EQ(browser_.call("main", "load_bookmarks", R"({"legacyBookmarks":[]})"), ok("[]"));
  EXPECT_EQ(browser_.call("main", "save_bookmarks", R"({"bookmarks":)" + tree + "}"), ok("null"));
  EXPECT_EQ(browser_.call("main", "load_bookmarks", R"({"legacyBookmarks":[]})"), ok(tree));

  auto file = (dir_ / "out.html").string();
  EXPECT_EQ(browser_.call("main", "export_bookmarks_html", R"({"path":")" + file + R"("})"), ok("null"));
  auto imported = browser_.call("main", "import_bookmarks_html", R"({"path":")" + file + R"("})");
  ASSERT_TRUE(imported.ok) << imported.body;
  EXPECT_NE(imported.body.find(R"("title":"Imported Bookmarks","children":[{"type":"folder")"), std::string::npos);
}

TEST_F(StorageDispatchTest, BookmarkCommandsSentTogetherRunInTheirOrder) {
  // Their work runs in the write queue: a load sent right behind two saves,
  // none answered yet, sees the second tree, and so does an export.
  auto tree = [](const char* id) {
    return std::string(R"([{"type":"bookmark","id":")") + id + R"(","title":"T","url":"https://)" + id +
           R"(/","description":""}])";
  };
  auto& shell = browser_.shell;
  auto first = shell.invoke("main", "save_bookmarks", R"({"bookmarks":)" + tree("a") + "}");
  auto second = shell.invoke("main", "save_bookmarks", R"({"bookmarks":)" + tree("b") + "}");
  const std::string file = (dir_ / "out.html").string();
  auto exported = shell.invoke("main", "export_bookmarks_html", R"({"path":")" + file + R"("})");
  auto loaded = shell.invoke("main", "load_bookmarks", R"({"legacyBookmarks":[]})");
  EXPECT_EQ(shell.wait(loaded), ok(tree("b")));
  EXPECT_EQ(shell.wait(first), ok("null"));
  EXPECT_EQ(shell.wait(second), ok("null"));
  EXPECT_EQ(shell.wait(exported), ok("null"));
  const std::string html = testing_support::read_file(file);
  EXPECT_NE(html.find("https://b/"), std::string::npos) << html;
  EXPECT_EQ(html.find("https://a/"), std::string::npos) << html;
}

TEST_F(StorageDispatchTest, TheDeepestImportableFileCanBeSavedBackByTheUi) {
  std::string deep;
  for (std::size_t i = 0; i < database::kMaxImportedFolderDepth; ++i) deep += "<DT><H3>x</H3><DL><p>";
  deep += "<DT><A HREF=\"https://deep/\">deep</A>";
  testing_support::write_file(dir_ / "deep.html", deep);
  auto imported = browser_.call("main", "import_bookmarks_html",
                                R"({"path":")" + (dir_ / "deep.html").string() + R"("})");
  ASSERT_TRUE(imported.ok) << imported.body;
  // The UI hands the tree back whole: it must fit the argument reader's nesting.
  EXPECT_EQ(browser_.call("main", "save_bookmarks", R"({"bookmarks":)" + imported.body + "}"), ok("null"));
}

}  // namespace
}  // namespace zelo::commands

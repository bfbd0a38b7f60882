#include <gtest/gtest.h>

#include "browser/bookmarks/bookmark_service.h"
#include "browser/database/bookmark_store.h"
#include "browser/database/history_store.h"
#include "browser/history/history_service.h"
#include "commands/bookmarks/bookmarks_commands.h"
#include "storage_commands_fixture.h"

namespace zelo::commands {
namespace {

using browser::history_entry_for_menu;
using browser::kBookmarksChangedEvent;
using browser::reload_bookmarks;
using database::bookmark_url_by_id;
using records::Bookmark;
using records::BookmarkFolder;
using records::BookmarkNode;

TEST_F(StorageCommandsTest, BookmarksLoadSaveReloadAndMenuLookup) {
  std::vector<BookmarkNode> legacy{BookmarkFolder{"f", "Folder", {Bookmark{"b", "B", "https://b/", std::nullopt, std::nullopt}}}};
  auto loaded = load_bookmarks(shell_, "main", state_, legacy);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_EQ(*loaded, legacy);
  // Once migrated, the argument is ignored.
  EXPECT_EQ(*load_bookmarks(shell_, "main", state_, {}), legacy);
  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, {}).ok());
  EXPECT_TRUE(load_bookmarks(shell_, "main", state_, legacy)->empty());
  EXPECT_TRUE(shell_.events().empty());

  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, legacy).ok());
  ASSERT_TRUE(reload_bookmarks(shell_, state_).ok());
  auto events = shell_.events_named(kBookmarksChangedEvent);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload_json,
            R"([{"type":"folder","id":"f","title":"Folder","children":[{"type":"bookmark","id":"b","title":"B","url":"https://b/"}]}])");

  auto held = state_.database->lock();
  database::Connection& connection = ***held;
  EXPECT_EQ(*bookmark_url_by_id(connection, "b"), "https://b/");
  EXPECT_EQ(*bookmark_url_by_id(connection, "f"), std::nullopt);
  EXPECT_EQ(*bookmark_url_by_id(connection, ""), std::nullopt);
  EXPECT_EQ(*bookmark_url_by_id(connection, "none"), std::nullopt);
  EXPECT_EQ(history_entry_for_menu(connection, 1), std::nullopt);
  ASSERT_TRUE(database::insert_history_visit(connection, "https://h/", "H", 1).ok());
  EXPECT_EQ(history_entry_for_menu(connection, 1)->url, "https://h/");
  EXPECT_EQ(history_entry_for_menu(connection, 2), std::nullopt);
}

TEST_F(StorageCommandsTest, ExportAndImportFiles) {
  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, {Bookmark{"b", "B & co", "https://b/", std::nullopt, std::nullopt}}).ok());
  auto target = dir_ / "bookmarks.html";
  testing_support::write_file(target, "old contents that are longer than the new file will be, by far, really");
  ASSERT_TRUE(export_bookmarks_html("main", state_, target.string()).ok());
  std::string exported = testing_support::read_file(target);
  EXPECT_NE(exported.find("<DT><A HREF=\"https://b/\">B &amp; co</A>\n"), std::string::npos);
  EXPECT_EQ(std::filesystem::status(target).permissions() & std::filesystem::perms::others_read,
            std::filesystem::perms::others_read);
  // A file that is replaced keeps its permissions.
  std::filesystem::permissions(target, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
  ASSERT_TRUE(export_bookmarks_html("main", state_, target.string()).ok());
  EXPECT_EQ(std::filesystem::status(target).permissions(),
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

  EXPECT_EQ(export_bookmarks_html("main", state_, (dir_ / "missing/b.html").string()).message(),
            "No such file or directory (os error 2)");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "missing"));
  std::filesystem::create_directory(dir_ / "folder.html");
  EXPECT_EQ(export_bookmarks_html("main", state_, (dir_ / "folder.html").string()).message(),
            "Is a directory (os error 21)");
  // No temporary file is left behind by the failures.
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(dir_.path())) ++entries;
  EXPECT_EQ(entries, 5u);  // database, its -wal and -shm files, the export, the folder

  auto tree = import_bookmarks_html(shell_, "main", state_, target.string());
  ASSERT_TRUE(tree.ok()) << tree.message();
  ASSERT_EQ(tree->size(), 2u);
  EXPECT_EQ((*tree)[1].title(), "Imported Bookmarks");
  EXPECT_EQ((*tree)[1].folder()->children[0].title(), "B & co");
  EXPECT_TRUE(shell_.events().empty());

  EXPECT_EQ(import_bookmarks_html(shell_, "main", state_, (dir_ / "none.html").string()).message(),
            "No such file or directory (os error 2)");
  testing_support::write_file(dir_ / "latin1.html", "<A HREF=\"x\">caf\xE9</A>");
  EXPECT_EQ(import_bookmarks_html(shell_, "main", state_, (dir_ / "latin1.html").string()).message(),
            "stream did not contain valid UTF-8");
  testing_support::write_file(dir_ / "empty.html", "");
  EXPECT_EQ(import_bookmarks_html(shell_, "main", state_, (dir_ / "empty.html").string()).message(),
            "No bookmarks were found in that file.");
  EXPECT_EQ(load_bookmarks(shell_, "main", state_, {})->size(), 2u);
}

}  // namespace
}  // namespace zelo::commands

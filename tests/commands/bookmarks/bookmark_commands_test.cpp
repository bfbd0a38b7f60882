#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdio>
#include <functional>

#include "browser/bookmarks/bookmark_service.h"
#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/history_store.h"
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
  auto loaded = load_bookmarks("main", state_, legacy);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_EQ(*loaded, legacy);
  // Once migrated, the argument is ignored.
  EXPECT_EQ(*load_bookmarks("main", state_, {}), legacy);
  ASSERT_TRUE(save_bookmarks("main", state_, {}).ok());
  EXPECT_TRUE(load_bookmarks("main", state_, legacy)->empty());
  EXPECT_TRUE(shell_.events().empty());

  ASSERT_TRUE(save_bookmarks("main", state_, legacy).ok());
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
  ASSERT_TRUE(save_bookmarks("main", state_, {Bookmark{"b", "B & co", "https://b/", std::nullopt, std::nullopt}}).ok());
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
            "Bookmarks can only be exported to a regular file");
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
  EXPECT_EQ(load_bookmarks("main", state_, {})->size(), 2u);
}

// What lies at a path the person chose, for the cases of the tables below.
enum class Thing { kNothing, kRegularFile, kFolder, kNamedPipe, kCharacterDevice, kLinkToFile, kLinkToNothing };

// Makes `thing` at `path`; false when this system does not let the test make
// it (a device needs root).
bool make(Thing thing, const std::filesystem::path& path, const std::filesystem::path& beside) {
  switch (thing) {
    case Thing::kNothing:
      return true;
    case Thing::kRegularFile:
      testing_support::write_file(path, "kept");
      return true;
    case Thing::kFolder:
      return std::filesystem::create_directory(path);
    case Thing::kNamedPipe:
      return ::mkfifo(path.c_str(), 0600) == 0;
    case Thing::kCharacterDevice:
      return ::mknod(path.c_str(), S_IFCHR | 0600, ::makedev(1, 3)) == 0;  // like /dev/null
    case Thing::kLinkToFile:
      testing_support::write_file(beside, "kept");
      std::filesystem::create_symlink(beside, path);
      return true;
    case Thing::kLinkToNothing:
      std::filesystem::create_symlink(beside, path);
      return true;
  }
  return false;
}

std::filesystem::file_type type_at(const std::filesystem::path& path) {
  std::error_code error;
  return std::filesystem::symlink_status(path, error).type();
}

TEST_F(StorageCommandsTest, ExportWritesOnlyANewOrARegularFile) {
  using std::filesystem::file_type;
  ASSERT_TRUE(save_bookmarks("main", state_, {Bookmark{"b", "B", "https://b/", std::nullopt, std::nullopt}}).ok());
  const std::string refused = "Bookmarks can only be exported to a regular file";
  struct Case {
    const char* name;
    Thing thing;
    std::string answer;  // empty: written
    file_type left;      // what is at the path afterwards
  };
  const Case cases[] = {
      {"nothing yet", Thing::kNothing, "", file_type::regular},
      {"a regular file", Thing::kRegularFile, "", file_type::regular},
      {"a folder", Thing::kFolder, refused, file_type::directory},
      {"a named pipe", Thing::kNamedPipe, refused, file_type::fifo},
      {"a character device", Thing::kCharacterDevice, refused, file_type::character},
      // Written through the link to its file; the link stays.
      {"a link to a regular file", Thing::kLinkToFile, "", file_type::symlink},
      {"a link that leads nowhere", Thing::kLinkToNothing, refused, file_type::symlink},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir folder("zelo-export-target");
    const auto path = folder / "bookmarks.html";
    const auto beside = folder / "elsewhere.html";
    if (!make(c.thing, path, beside)) {
      std::printf("skipped: %s cannot be made here\n", c.name);
      continue;
    }
    const auto answer = export_bookmarks_html("main", state_, path.string());
    EXPECT_EQ(answer.ok() ? std::string() : answer.message(), c.answer);
    EXPECT_EQ(type_at(path), c.left);
    if (c.answer.empty()) {
      const auto written = c.thing == Thing::kLinkToFile ? beside : path;
      EXPECT_NE(testing_support::read_file(written).find("https://b/"), std::string::npos);
    } else if (c.thing == Thing::kLinkToNothing) {
      EXPECT_FALSE(std::filesystem::exists(beside));
    }
  }

  // The system would cut the path at the NUL and write another file.
  testing_support::TempDir folder("zelo-export-target");
  const std::string path = (folder / "export.html").string() + std::string(1, '\0') + ".evil";
  EXPECT_EQ(export_bookmarks_html("main", state_, path).message(), "That file path contains a NUL character");
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
}

TEST_F(StorageCommandsTest, ImportReadsOnlyARegularFileWithinItsLimit) {
  const std::string refused = "Bookmarks can only be imported from a regular file";
  struct Case {
    const char* name;
    std::function<std::filesystem::path(const std::filesystem::path& folder)> make;
    std::string answer;
  };
  const auto thing = [](Thing what) {
    return [what](const std::filesystem::path& folder) {
      const auto path = folder / "bookmarks.html";
      return make(what, path, folder / "elsewhere.html") ? path : std::filesystem::path();
    };
  };
  // Sparse files: their size costs no disk.
  const auto of_size = [](std::uintmax_t size) {
    return [size](const std::filesystem::path& folder) {
      const auto path = folder / "big.html";
      testing_support::write_file(path, "");
      std::filesystem::resize_file(path, size);
      return path;
    };
  };
  constexpr std::uintmax_t kLimit = 64 * 1024 * 1024;
  const Case cases[] = {
      // Opening a pipe for reading would wait for a writer; reading a device
      // like /dev/zero would never end.
      {"a named pipe", thing(Thing::kNamedPipe), refused},
      {"a character device", [](const std::filesystem::path&) { return std::filesystem::path("/dev/zero"); }, refused},
      {"a folder", thing(Thing::kFolder), refused},
      {"a file one byte over the limit", of_size(kLimit + 1), "Bookmark files larger than 64 MB cannot be imported"},
      {"a file at the limit", of_size(kLimit), "No bookmarks were found in that file."},
      {"a link that leads nowhere", thing(Thing::kLinkToNothing), "No such file or directory (os error 2)"},
      {"a path holding a NUL",
       [](const std::filesystem::path& folder) {
         testing_support::write_file(folder / "a.html", "<DL><p><DT><A HREF=\"https://a/\">A</A></DL>");
         return std::filesystem::path((folder / "a.html").string() + std::string(1, '\0') + ".evil");
       },
       "That file path contains a NUL character"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testing_support::TempDir folder("zelo-import-source");
    const auto path = c.make(folder.path());
    if (path.empty()) {
      std::printf("skipped: %s cannot be made here\n", c.name);
      continue;
    }
    EXPECT_EQ(import_bookmarks_html(shell_, "main", state_, path.string()).message(), c.answer);
  }
  EXPECT_TRUE(load_bookmarks("main", state_, {})->empty());

  // A link to a regular file is read through.
  testing_support::TempDir folder("zelo-import-source");
  testing_support::write_file(folder / "real.html", "<DL><p><DT><A HREF=\"https://a/\">A</A></DL>");
  std::filesystem::create_symlink(folder / "real.html", folder / "link.html");
  auto tree = import_bookmarks_html(shell_, "main", state_, (folder / "link.html").string());
  ASSERT_TRUE(tree.ok()) << tree.message();
  EXPECT_EQ((*tree)[0].folder()->children[0].title(), "A");
}

}  // namespace
}  // namespace zelo::commands

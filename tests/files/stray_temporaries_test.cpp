// A writer killed between naming its finished temporary file and renaming it
// over the target leaves a complete copy beside the target. The next write of
// that target removes such copies of its own, and nothing else; a copy never
// takes the target's place.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "database_fixture.h"
#include "files/file_io.h"

namespace zelo {
namespace {

using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

std::vector<std::string> names_in(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

TEST(StrayTemporaries, TheNextWriteOfAFileRemovesItsOwnLeftoversOnly) {
  TempDir folder("zelo-strays");
  const auto target = folder / "bookmarks.html";
  write_file(target, "old");
  // Left by killed writers of this target.
  write_file(folder / "bookmarks.html.zelo-Ab12Cd", "newer, never renamed");
  write_file(folder / "bookmarks.html.zelo-000000", "newer, never renamed");
  // The person's own files, and what is not a leftover file of this target:
  // in the person's folders this writer never names a file ".tmp".
  write_file(folder / "bookmarks.html.tmp", "mine");
  write_file(folder / "bookmarks.html.backup", "mine");
  write_file(folder / "bookmarks.html.zelo-Ab12C", "mine");
  write_file(folder / "bookmarks.html.zelo-Ab_2Cd", "mine");
  write_file(folder / "bookmarks.html.zelo-Ab12Cde", "mine");
  write_file(folder / "other.html.zelo-Ab12Cd", "another file's");
  std::filesystem::create_directory(folder / "bookmarks.html.zelo-Folder");
  std::filesystem::create_symlink(folder / "bookmarks.html.backup", folder / "bookmarks.html.zelo-Link01");

  ASSERT_TRUE(files::replace_file_via_unique_temporary(target, "fresh").ok());
  EXPECT_EQ(read_file(target), "fresh");
  EXPECT_EQ(names_in(folder.path()),
            (std::vector<std::string>{"bookmarks.html", "bookmarks.html.backup", "bookmarks.html.tmp",
                                      "bookmarks.html.zelo-Ab12C",
                                      "bookmarks.html.zelo-Ab12Cde", "bookmarks.html.zelo-Ab_2Cd",
                                      "bookmarks.html.zelo-Folder", "bookmarks.html.zelo-Link01",
                                      "other.html.zelo-Ab12Cd"}));
  EXPECT_EQ(read_file(folder / "bookmarks.html.backup"), "mine");
}

}  // namespace
}  // namespace zelo

// File names of downloads and free paths in the download folder.

#include "browser/downloads/download_names.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "test_files.h"

namespace zelo::browser {
namespace {

using testing_support::TempDir;

// Escapes are not decoded: the percent sign becomes an underscore, as in _20. An escaped slash
// therefore stays inside the name, while %2e%2e counts as ".." and leaves no name. Dots at both
// ends are removed, and a URL that yields nothing usable gives "download".
TEST(DownloadNamesTest, FileNameFromTheUrl) {
  struct Case {
    std::string url;
    std::string name;
  };
  // With ".pdf" this makes 300 bytes. The cut shortens the stem to 240 and keeps the extension,
  // 244 in all.
  const std::string long_stem(296, 'a');
  std::string nul_escapes;  // what the URL makes of 30 NUL characters, sanitised
  for (int i = 0; i < 30; ++i) nul_escapes += "_00";
  const Case cases[] = {
      {"https://example.com/files/Annual%20Report.pdf", "Annual_20Report.pdf"},
      {"https://example.com/", "download"},
      {"https://example.com", "download"},
      {"https://example.com/dir/", "download"},
      {"https://example.com/a/...", "download"},
      {"https://example.com/a/..", "download"},
      {"https://example.com/a/%2e%2e", "download"},
      {"https://example.com/a/r\xc3\xa9sum\xc3\xa9.txt", "r_C3_A9sum_C3_A9.txt"},
      {"https://example.com/a/.hidden.", "hidden"},
      {"https://example.com/a/file.tar.gz?name=x.zip#part", "file.tar.gz"},
      {"https://example.com/a/../../etc/passwd", "passwd"},
      {"https://example.com/a/%2F..%2Fx", "_2F.._2Fx"},
      {"data:text/plain,hello", "download"},
      {"not a url", "download"},
      {"", "download"},
      // Long names are cut to 244 bytes, which leaves room for the engine's
      // temporary ".wkdownload" within the file system's 255.
      {"https://example.com/a/" + long_stem + ".pdf", std::string(240, 'a') + ".pdf"},
      {"https://example.com/a/" + std::string(300, 'b'), std::string(244, 'b')},
      {"https://example.com/a/" + std::string(244, 'b'), std::string(244, 'b')},
      {"https://example.com/a/" + std::string(241, 'b') + ".txt", std::string(240, 'b') + ".txt"},
      // Cut to the limit, a name must not end at a dot either: an extension too
      // long to keep goes, and the dot before it with it.
      {"https://example.com/a/" + std::string(243, 'c') + ".." + std::string(300, 'd'), std::string(243, 'c')},
      {"http://h/%" + std::string(30, '\0') + "blf.." + std::string(260, 'x'), "_" + nul_escapes + "blf"},
  };
  for (const Case& c : cases) {
    // Only the start of the URL goes into a failure message, as some cases are several hundred
    // bytes long.
    SCOPED_TRACE(c.url.substr(0, 80));
    EXPECT_EQ(download_file_name(c.url), c.name);
  }
}

// A whole UTF-8 character becomes one underscore, so the four-byte emoji gives a single one. The
// bytes FF and FE can never begin a character and count one each, while the cut-off sequence E2 82
// counts once. Empty text stays empty here; the fallback name is added only by download_file_name.
TEST(DownloadNamesTest, SanitisingKeepsOneCharacterPerCharacter) {
  struct Case {
    std::string text;
    std::string sanitised;
  };
  const Case cases[] = {
      {"Report-2024_v1.pdf", "Report-2024_v1.pdf"},
      {"a b%c/d\\e:f", "a_b_c_d_e_f"},
      {"\xc3\xa9t\xc3\xa9", "_t_"},
      {"\xf0\x9f\x98\x80.png", "_.png"},
      {"\xff\xfe", "__"},
      {"ab\xe2\x82", "ab_"},
      {std::string("a\0b", 3), "a_b"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sanitised);
    EXPECT_EQ(sanitize_download_file_name(c.text), c.sanitised);
  }
}

// The stream closes at the end of the statement, so the file exists when the function returns.
void touch(const std::filesystem::path& path) { std::ofstream(path) << "x"; }

// The number goes before the last dot only, so archive.tar.gz becomes archive.tar (1).gz, and a
// name without a dot gets it at the end. Choosing a path does not create the file, which is why
// the paths of running downloads are passed in: report (1).pdf is not on disk, yet the next one is
// (2).
TEST(DownloadNamesTest, TakenNamesAreNumberedBeforeTheExtension) {
  TempDir folder("zelo-downloads");
  touch(folder / "report.pdf");
  touch(folder / "archive.tar.gz");
  touch(folder / "README");
  const std::vector<std::filesystem::path> none;

  EXPECT_EQ(unique_download_path(folder.path(), "fresh.txt", none), folder / "fresh.txt");
  const auto first = unique_download_path(folder.path(), "report.pdf", none);
  EXPECT_EQ(first, folder / "report (1).pdf");
  // A path another download already uses is taken although no file is there yet.
  const std::vector<std::filesystem::path> running = {first};
  EXPECT_EQ(unique_download_path(folder.path(), "report.pdf", running), folder / "report (2).pdf");
  EXPECT_EQ(unique_download_path(folder.path(), "fresh.txt", std::vector{folder / "fresh.txt"}),
            folder / "fresh (1).txt");
  EXPECT_EQ(unique_download_path(folder.path(), "archive.tar.gz", none), folder / "archive.tar (1).gz");
  EXPECT_EQ(unique_download_path(folder.path(), "README", none), folder / "README (1)");
}

TEST(DownloadNamesTest, ADanglingLinkIsNotOverwrittenThrough) {
  TempDir folder("zelo-downloads");
  // The target does not exist, so a check that follows links would report the name as free.
  // Writing there would then create a file at the link's target, outside the chosen name.
  std::filesystem::create_symlink(folder / "elsewhere" / "target", folder / "link.txt");
  EXPECT_EQ(unique_download_path(folder.path(), "link.txt", {}), folder / "link (1).txt");
}

TEST(DownloadNamesTest, NumberedLongNamesLeaveRoomForTheEngineTemporaryName) {
  TempDir folder("zelo-downloads");
  const std::string name = std::string(240, 'a') + ".pdf";
  touch(folder / name);
  const auto numbered = unique_download_path(folder.path(), name, {});
  // The suffix " (1)" takes four bytes, so the stem shrinks from 240 to 236: 236 + 4 + 4 = 244,
  // the same limit as for a name without a number.
  EXPECT_EQ(numbered.filename().string(), std::string(236, 'a') + " (1).pdf");
  // With both names taken the number becomes 2, and the length has to stay at the limit again.
  touch(numbered);
  EXPECT_EQ(unique_download_path(folder.path(), name, {}).filename().string().size(), 244u);
}

}  // namespace
}  // namespace zelo::browser

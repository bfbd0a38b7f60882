// reveal_download on the in-memory shell: which downloads may be shown, and
// that the desktop gets the path itself.

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "commands/downloads/reveal_download.h"
#include "page_fixture.h"
#include "test_files.h"

namespace zelo::commands {
namespace {

using records::DownloadRecord;
using records::DownloadStatus;
using testing::Answer;

struct RevealTest : ::testing::Test {
  RevealTest() {
    std::ofstream(folder / "report (1).pdf") << "pdf";
    auto downloads = page.state.downloads->lock();
    (*downloads)->push_back({"download-3", "https://example.com/r.pdf", "r.pdf", folder / "r.pdf",
                             DownloadStatus::downloading, 0});
    (*downloads)->push_back({"download-2", "https://example.com/x.zip", "x.zip", folder / "x.zip",
                             DownloadStatus::failed, 0});
    (*downloads)->push_back({"download-1", "https://example.com/report.pdf", "report.pdf",
                             folder / "report (1).pdf", DownloadStatus::completed, 3});
    (*downloads)->push_back({"download-4", "https://example.com/gone.txt", "gone.txt",
                             folder / "gone.txt", DownloadStatus::completed, 3});
  }

  std::string reveal(const std::string& caller, const std::string& id) {
    Answer<Result<void>> answer;
    reveal_download(page.shell, caller, page.state, id, answer.callback());
    auto outcome = page.await(answer);
    return outcome ? "shown" : outcome.message();
  }

  testing_support::TempDir folder{"zelo-reveal"};
  testing::PageFixture page;
};

TEST_F(RevealTest, OnlyACompletedDownloadWhoseFileIsThereIsShown) {
  struct Case {
    std::string caller;
    std::string id;
    std::string answer;
  };
  const Case cases[] = {
      {"page-tab-1", "download-1", "Downloads are only available to the trusted browser UI"},
      {"download-1", "download-1", "Downloads are only available to the trusted browser UI"},
      {"main", "download-3", "That completed download is unavailable"},
      {"main", "download-2", "That completed download is unavailable"},
      {"main", "download-9", "That completed download is unavailable"},
      {"main", "", "That completed download is unavailable"},
      {"main", "download-4", "The downloaded file no longer exists"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller + " " + c.id);
    EXPECT_EQ(reveal(c.caller, c.id), c.answer);
  }
  EXPECT_TRUE(page.shell.revealed_files().empty());

  // A path with blanks and parentheses reaches the desktop as it is.
  EXPECT_EQ(reveal("browser-window-5", "download-1"), "shown");
  EXPECT_EQ(page.shell.revealed_files(), std::vector<std::filesystem::path>{folder / "report (1).pdf"});

  page.shell.set_reveal_result(Error("No application is registered for folders"));
  EXPECT_EQ(reveal("main", "download-1"), "No application is registered for folders");
}

TEST_F(RevealTest, APoisonedListIsUnavailable) {
  try {
    auto held = page.state.downloads->lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(reveal("main", "download-1"), "Downloads are unavailable");
}

}  // namespace
}  // namespace zelo::commands

#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "commands/downloads/downloads_commands.h"
#include "poison.h"

namespace zelo::testing {
namespace {

using testing_support::poison;

TEST(GetDownloads, ListsNewestFirstAndReportsAPathThatIsNotUnicode) {
  BrowserFixture browser;
  EXPECT_EQ(browser.call("main", "get_downloads"), ok("[]"));
  {
    auto downloads = browser.state.downloads->lock();
    (*downloads)->push_back({"download-2", "https://a.test/b.zip", "b.zip", "/tmp/b.zip",
                             records::DownloadStatus::downloading, 10});
    (*downloads)->push_back({"download-1", "https://a.test/a.zip", "a.zip", "/tmp/a.zip",
                             records::DownloadStatus::completed, 20});
  }
  auto listed = browser.call("main", "get_downloads");
  ASSERT_TRUE(listed.ok);
  EXPECT_LT(listed.body.find("download-2"), listed.body.find("download-1"));
  (*browser.state.downloads->lock())->front().path = std::string("/tmp/\xff.zip");
  EXPECT_EQ(browser.call("main", "get_downloads"), error("path contains invalid UTF-8 characters"));
  poison(browser.state.downloads);
  EXPECT_EQ(browser.call("main", "get_downloads"), error("Downloads are unavailable"));
}

}  // namespace
}  // namespace zelo::testing

// The download hook of tab webviews on the in-memory shell: records, paths,
// the engine's progress and end signals, and the event to every browser
// window.

#include "browser/downloads/download_capture.h"

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>
#include <string>

#include "browser_state/events/event_names.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::browser {
namespace {

using records::DownloadStatus;
using shell::DownloadEvent;
using testing_support::TempDir;

// Plays the part of the browser engine. The helpers hand download events to the webview record,
// whose hook passes them to on_tab_download, and the tests then read the records in the state and
// the events sent to the windows.
struct DownloadTest : ::testing::Test {
  // Two browser windows are made so that one change must show up as two events. The hook is set
  // before the webview is created because it is part of the settings that creation takes.
  DownloadTest() {
    shell.set_download_directory(home / "Downloads");
    (void)shell.create_window({.label = "main", .title = "Zelo"});
    (void)shell.create_window({.label = "browser-window-2", .title = "Zelo", .focus = false});
    shell::WebviewSettings page;
    page.label = "page-tab-1";
    page.url = "https://example.com/";
    page.hooks.download = [this](shell::Webview& webview, DownloadEvent& event) {
      return on_tab_download(shell, state, webview, event);
    };
    (void)shell.window("main")->create_child_webview(page);
    tab = shell.webview_record("page-tab-1");
    shell.pump();
  }

  // The event is passed by reference: the hook writes the chosen destination into it, and the
  // helper returns it to the test. The hook's answer, whether the download may go on, is kept in
  // allowed.
  DownloadEvent request(std::uint64_t engine_id, std::string url) {
    DownloadEvent event{DownloadEvent::Kind::kRequested, engine_id, std::move(url)};
    allowed = tab->deliver_download(event);
    return event;
  }
  // The hook answers true for an id it does not know as well, so this can also be used for
  // downloads that were never recorded.
  void progress(std::uint64_t engine_id, std::uint64_t bytes) {
    DownloadEvent event{DownloadEvent::Kind::kProgress, engine_id, "https://example.com/"};
    event.received_bytes = bytes;
    EXPECT_TRUE(tab->deliver_download(event));
  }
  // The URL is fixed and need not match the request, since records are found by the engine's id.
  // An empty destination leaves the recorded path in place; any other one replaces it.
  void finish(std::uint64_t engine_id, bool success, std::string destination = "") {
    DownloadEvent event{.kind = DownloadEvent::Kind::kFinished,
                        .id = engine_id,
                        .url = "https://example.com/files/report.pdf",
                        .destination = std::move(destination),
                        .success = success};
    EXPECT_TRUE(tab->deliver_download(event));
  }
  std::vector<records::DownloadRecord> downloads() { return **state.downloads->lock(); }
  // Holds the events since the last clear_events(), one entry for each window that received one.
  std::vector<shell::testing::EmittedEvent> events() {
    return shell.events_named(kDownloadsChangedEvent);
  }

  // Declared before the shell and the state, so it is still there while they are destroyed.
  TempDir home{"zelo-downloads"};
  shell::testing::InMemoryShell shell;
  BrowserState state = BrowserState::create();
  std::shared_ptr<shell::testing::InMemoryWebview> tab;
  bool allowed = false;
};

TEST_F(DownloadTest, ARequestGetsARecordAFreePathAndAnEventInEveryBrowserWindow) {
  const DownloadEvent event = request(7, "https://example.com/files/Annual%20Report.pdf");
  ASSERT_TRUE(allowed);
  // The name is the last part of the URL with its escape left undecoded: the percent sign becomes
  // an underscore, so %20 turns into _20.
  const auto path = home / "Downloads" / "Annual_20Report.pdf";
  EXPECT_EQ(event.destination, path.string());
  EXPECT_TRUE(std::filesystem::is_directory(home / "Downloads"));

  // The event carries the whole list as JSON and not just the changed record, so a window can
  // replace what it shows.
  const std::string list = R"([{"id":"download-1","url":"https://example.com/files/Annual%20Report.pdf",)"
                           R"("filename":"Annual_20Report.pdf","path":")" +
                           path.string() + R"(","status":"downloading","bytesReceived":0}])";
  const std::vector<shell::testing::EmittedEvent> expected = {
      {"browser-window-2", std::string(kDownloadsChangedEvent), list},
      {"main", std::string(kDownloadsChangedEvent), list},
  };
  EXPECT_EQ(events(), expected);
}

// New records go to the front, so index 0 is download-2 and index 1 is download-1. The second path
// gets its number although no file exists yet, because the path of the running download counts as
// taken.
TEST_F(DownloadTest, TheSameUrlTwiceAtOnceGetsTwoPathsAndEndsFollowTheEngineDownload) {
  const auto first = request(1, "https://example.com/files/report.pdf");
  const auto second = request(2, "https://example.com/files/report.pdf");
  EXPECT_EQ(first.destination, (home / "Downloads" / "report.pdf").string());
  EXPECT_EQ(second.destination, (home / "Downloads" / "report (1).pdf").string());
  ASSERT_EQ(downloads().size(), 2u);
  EXPECT_EQ(downloads()[0].id, "download-2");
  EXPECT_EQ(downloads()[0].filename, "report.pdf");
  EXPECT_EQ(downloads()[1].id, "download-1");

  // The older download ends first: its own record completes, with the size
  // of its file, although both records have the same URL.
  std::ofstream(first.destination) << "12345";
  // No destination is given, so the size comes from the file at the recorded path, which holds
  // five bytes.
  finish(1, true);
  EXPECT_EQ(downloads()[1].status, DownloadStatus::completed);
  EXPECT_EQ(downloads()[1].bytes_received, 5u);
  EXPECT_EQ(downloads()[0].status, DownloadStatus::downloading);

  finish(2, false);
  EXPECT_EQ(downloads()[0].status, DownloadStatus::failed);
  // A second end of the same download, or the end of one never recorded,
  // changes nothing but is still announced.
  shell.clear_events();
  finish(1, false);
  finish(99, true);
  EXPECT_EQ(downloads()[1].status, DownloadStatus::completed);
  // Two ends for two windows make four events.
  EXPECT_EQ(events().size(), 4u);
}

TEST_F(DownloadTest, ProgressFollowsTheEngineAndAnUnchangedSizeSendsNothing) {
  request(3, "https://example.com/big.iso");
  shell.clear_events();
  // Of the three reports only this one changes a record. The second repeats 4096, and the third
  // names the unknown download 42.
  progress(3, 4096);
  EXPECT_EQ(downloads()[0].bytes_received, 4096u);
  progress(3, 4096);
  progress(42, 10);
  EXPECT_EQ(events().size(), 2u);  // one per browser window, for the one change

  // The end keeps the last size when the file cannot be read, and takes the
  // path the engine reports.
  finish(3, true, (home / "Downloads" / "gone.iso").string());
  EXPECT_EQ(downloads()[0].bytes_received, 4096u);
  EXPECT_EQ(downloads()[0].path, home / "Downloads" / "gone.iso");
}

TEST_F(DownloadTest, AFolderThatCannotBeMadeRefusesTheDownloadSilently) {
  // A plain file stands where the parent folder has to be, so creating the folder fails. The
  // refusal comes before a record is added or an event is sent.
  std::ofstream(home / "not-a-folder") << "x";
  shell.set_download_directory(home / "not-a-folder" / "Downloads");
  request(1, "https://example.com/a.txt");
  EXPECT_FALSE(allowed);
  EXPECT_TRUE(downloads().empty());
  EXPECT_TRUE(events().empty());
}

TEST_F(DownloadTest, APoisonedListRefusesTheDownload) {
  // The exception leaves while the lock is held, which poisons the list for good. After this,
  // downloads() must not be used, since there is no value left to dereference.
  try {
    auto held = state.downloads->lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
  request(1, "https://example.com/a.txt");
  EXPECT_FALSE(allowed);
  // The hook still answers true to an end event, which finish() checks, but without a readable
  // list there is nothing to announce.
  finish(1, true);
  EXPECT_TRUE(events().empty());
}

// The counter belongs to the shared state and not to the tab, so the request in the second tab
// becomes download-2. A last part of ".." and a data URL both fall back to "download", and the
// later of them is numbered because the first holds that path. The escaped bytes %FF%FE, which are
// not valid UTF-8, become _FF_FE.
TEST_F(DownloadTest, IdsCountOnAcrossTabsAndNamesOfBadUrlsAreSafe) {
  shell::WebviewSettings other;
  other.label = "page-tab-2";
  other.url = "https://example.org/";
  other.hooks.download = [this](shell::Webview& webview, DownloadEvent& event) {
    return on_tab_download(shell, state, webview, event);
  };
  (void)shell.window("browser-window-2")->create_child_webview(other);
  request(1, "https://example.com/a/..");
  DownloadEvent event{DownloadEvent::Kind::kRequested, 2, "https://example.org/%FF%FE"};
  EXPECT_TRUE(shell.webview_record("page-tab-2")->deliver_download(event));
  request(3, "data:text/plain,hello");
  ASSERT_EQ(downloads().size(), 3u);
  EXPECT_EQ(downloads()[0].id, "download-3");
  EXPECT_EQ(downloads()[0].path, home / "Downloads" / "download (1)");
  EXPECT_EQ(downloads()[1].path, home / "Downloads" / "_FF_FE");
  EXPECT_EQ(downloads()[2].path, home / "Downloads" / "download");
}

// The sources are added from the weakest to the strongest, and each new one wins over those before
// it. "Downloads" is appended to the temporary and data folders, while the desktop's folder is
// used as it is.
TEST(DownloadFolderTest, TheDesktopFolderElseTheDataFolderElseTheTemporaryFolder) {
  shell::testing::InMemoryShell shell;
  const auto temporary = std::filesystem::temp_directory_path() / "Downloads";
  EXPECT_EQ(download_folder(shell).value(), temporary);
  shell.set_app_data_directory("/data/zelo");
  EXPECT_EQ(download_folder(shell).value(), std::filesystem::path("/data/zelo/Downloads"));
  shell.set_download_directory("/home/someone/Downloads");
  EXPECT_EQ(download_folder(shell).value(), std::filesystem::path("/home/someone/Downloads"));
}

}  // namespace
}  // namespace zelo::browser

// Downloads from website tabs on the real GTK shell and WebKit, against a
// local HTTP server: every name the browser chooses can be written, the
// longest ones and their numbered twins included.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "browser/tabs/webviews/tab_webview.h"
#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/tab_records.h"
#include "config/app_context.h"
#include "local_http_server.h"
#include "own_home.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"
#include "test_files.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalHttpServer;

template <typename Done>
bool iterate_until(Done done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return done();
}

// The ended record of the download of `url`, or none while it runs.
std::optional<records::DownloadRecord> ended_download(const browser::BrowserState& state, const std::string& url) {
  for (const auto& record : **state.downloads->lock()) {
    if (record.url == url && record.status != records::DownloadStatus::downloading) return record;
  }
  return std::nullopt;
}

class DownloadsGtkTest : public testing_support::OwnHomeTest {
 protected:
  static void SetUpTestSuite() {
    OwnHomeTest::SetUpTestSuite();
    std::ofstream(config_dir() / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Downloads\"\n";
  }
};

TEST_F(DownloadsGtkTest, OneApplicationRun) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  LocalHttpServer server([](const std::string& path) -> std::optional<std::string> {
    if (path == "/page") {
      return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n", "<!doctype html><title>Page</title>");
    }
    if (path.starts_with("/files/")) {
      // An attachment whose body names its path, without the query.
      return LocalHttpServer::response(
          "200 OK", "Content-Type: application/octet-stream\r\nContent-Disposition: attachment\r\n",
          "contents of " + path.substr(0, path.find('?')));
    }
    return LocalHttpServer::response("404 Not Found", "Content-Type: text/plain\r\n", "missing");
  });

  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  context.identifier = "io.zelobrowser.DownloadsTest";
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));

  char program[] = "zelo_downloads_gtk_tests";
  char* argv[] = {program, nullptr};
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    EXPECT_TRUE(iterate_until([&] { return !webkit_web_view_is_loading(ui->view()) && !ui->url().empty(); }));
    EXPECT_TRUE(iterate_until([&] { return shell.focused_window() != nullptr; }));
    const auto downloads = home() / "Downloads";

    // A tab as the tab commands make it: webview first, then the record.
    const std::string start = server.origin() + "/page";
    EXPECT_TRUE(browser::create_tab_webview(shell, state, "tab-1", start, {0, 0, 600, 400}, false, "main", false).ok());
    (*state.tabs->lock())->push_back(browser::new_window_tab("tab-1", start, true, false, "main"));
    auto tab = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-tab-1"));

    {
      SCOPED_TRACE("names up to the file-name limit download, numbered twins too");
      // Names past the limit are cut to the same name, so later ones are
      // numbered: every length from 245 bytes on tries a longer numbered name.
      for (std::size_t length = 240; length <= 255; ++length) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".bin";
        const std::string url = server.origin() + "/files/" + name;
        for (int copy = 0; copy < 2; ++copy) {
          webkit_web_view_download_uri(tab->view(), (url + "?copy=" + std::to_string(copy)).c_str());
        }
        std::vector<records::DownloadRecord> ended;
        EXPECT_TRUE(iterate_until([&] {
          ended.clear();
          for (int copy = 0; copy < 2; ++copy) {
            if (auto record = ended_download(state, url + "?copy=" + std::to_string(copy))) ended.push_back(*record);
          }
          return ended.size() == 2;
        }));
        for (const auto& record : ended) {
          EXPECT_EQ(record.status, records::DownloadStatus::completed) << record.path;
          EXPECT_EQ(record.path.parent_path(), downloads);
          EXPECT_TRUE(record.path.filename().string().ends_with(".bin")) << record.path;
          EXPECT_EQ(testing_support::read_file(record.path), "contents of /files/" + name);
        }
      }
    }
    shell.window("main")->close().ok();
    return {};
  });
  EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.message());
  EXPECT_FALSE(std::filesystem::exists("/.flatpak-info"));
}

}  // namespace
}  // namespace zelo::shell::gtk

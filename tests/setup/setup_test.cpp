#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "browser/database/history_store.h"
#include "menu/menu_bar.h"
#include "setup/setup.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::setup {
namespace {

using testing_support::read_file;

void write(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

std::string saved_tab(const std::string& id, const std::string& url, const std::string& title = "T",
                      double zoom = 1.0) {
  return R"({"id":")" + id + R"(","url":")" + url + R"(","title":")" + title + R"(","zoom":)" +
         std::to_string(zoom) + "}";
}

std::string session_json(const std::vector<std::string>& tabs, const std::string& active,
                         const std::vector<std::string>& closed = {}) {
  auto list = [](const std::vector<std::string>& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) out += (i ? "," : "") + items[i];
    return out + "]";
  };
  return R"({"version":1,"tabs":)" + list(tabs) + R"(,"activeTabId":")" + active +
         R"(","recentlyClosed":)" + list(closed) + "}";
}

// The in-memory shell with the window "main" and a data folder in a
// temporary directory; the database path comes from the data folder.
class SetupTest : public testing::Test {
 protected:
  SetupTest() {
    unsetenv("ZELO_DATABASE_PATH");
    shell_.set_app_data_directory(data());
    EXPECT_TRUE(shell_.create_window({.label = "main", .title = "Zelo"}).ok());
    shell_.pump();
  }
  ~SetupTest() override { unsetenv("ZELO_DATABASE_PATH"); }

  std::filesystem::path data() const { return dir_.path() / "data" / "io.zelobrowser.Browser"; }

  Result<void> run(LaunchOutcome launch = std::optional<records::LaunchRequest>()) {
    Result<void> done = setup_application(shell_, state_, std::move(launch));
    shell_.settle();
    return done;
  }

  testing_support::TempDir dir_{"zelo-setup"};
  shell::testing::InMemoryShell shell_;
  browser::BrowserState state_ = browser::BrowserState::create();
};

TEST_F(SetupTest, AFirstStartMakesTheFilesAndTheMenuBar) {
  ASSERT_TRUE(run().ok());
  EXPECT_TRUE(std::filesystem::exists(data() / "browser.sqlite"));
  EXPECT_TRUE(std::filesystem::exists(data() / "filtering.json"));
  EXPECT_EQ(**state_.session_path->lock(), data() / "session.json");
  // The menu bar is installed and its two stored menus are filled.
  const std::vector<shell::MenuItem> bar = shell_.menu_bar();
  ASSERT_EQ(bar.size(), 6u);
  EXPECT_EQ(bar[3].id, menu::kBookmarksMenuId);
  EXPECT_EQ(bar[3].children.size(), 2u);
  EXPECT_EQ(bar[4].children.size(), 2u);
  // The filter settings are in place for the UI.
  EXPECT_TRUE((*state_.filter_settings->lock())->has_value());
}

TEST_F(SetupTest, TheHistoryCacheAndMenuComeFromTheStoredVisits) {
  ASSERT_TRUE(run().ok());
  ASSERT_TRUE(database::with_database(*state_.database, [](database::Connection& connection) {
    return database::insert_history_visit(connection, "https://a.test/", "A", 1);
  }).ok());
  browser::BrowserState restarted = browser::BrowserState::create();
  ASSERT_TRUE(setup_application(shell_, restarted, std::optional<records::LaunchRequest>()).ok());
  ASSERT_EQ((*restarted.history->lock())->size(), 1u);
  EXPECT_EQ(shell_.menu_bar()[4].children.back().id, "history-open-1");
}

TEST_F(SetupTest, AtMostTwentyRecentlyClosedTabsAreKept) {
  std::vector<std::string> closed;
  for (int i = 1; i <= 25; ++i) closed.push_back(saved_tab("tab-" + std::to_string(100 + i), "https://c.test/"));
  closed.insert(closed.begin() + 3, saved_tab("nope", "https://c.test/"));
  write(data() / "session.json", session_json({}, "", closed));
  ASSERT_TRUE(run().ok());
  const std::vector<records::SessionTab> kept = **state_.recently_closed->lock();
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.front().id, "tab-101");
  EXPECT_EQ(kept.back().id, "tab-120");
}

TEST_F(SetupTest, ATruncatedSessionIsMovedAsideAndTheStartGoesOn) {
  const std::string truncated = session_json({saved_tab("tab-1", "https://a.test/")}, "tab-1").substr(0, 40);
  write(data() / "session.json", truncated);
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(data() / "session.json.unreadable"), truncated);
}

TEST_F(SetupTest, ASessionOfAnotherVersionIsKeptAside) {
  const std::string version_2 = R"({"version":2,"tabs":[],"activeTabId":""})";
  write(data() / "session.json", version_2);
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(data() / "session.json.unreadable"), version_2);
}

TEST_F(SetupTest, FilterSettingsAreWrittenOnlyWhenThereIsNoFile) {
  write(data() / "filtering.json", "{ not json");
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(data() / "filtering.json"), "{ not json");
  EXPECT_TRUE((*state_.filter_settings->lock())->has_value());
  EXPECT_EQ(**state_.filter_settings_path->lock(), data() / "filtering.json");
}

TEST_F(SetupTest, TheDatabasePathCanComeFromTheEnvironment) {
  const std::filesystem::path elsewhere = dir_.path() / "elsewhere" / "my.sqlite";
  setenv("ZELO_DATABASE_PATH", elsewhere.c_str(), 1);
  ASSERT_TRUE(run().ok());
  EXPECT_TRUE(std::filesystem::exists(elsewhere));
  EXPECT_FALSE(std::filesystem::exists(data() / "browser.sqlite"));
}

TEST_F(SetupTest, TheLaunchRequestOfTheFirstStartIsKept) {
  ASSERT_TRUE(run(std::optional(records::LaunchRequest{"https://a.test/", true})).ok());
  EXPECT_EQ(**state_.launch_request->lock(), (records::LaunchRequest{"https://a.test/", true}));
}

TEST_F(SetupTest, ABadCommandLineIsDroppedWithoutAMessage) {
  testing::internal::CaptureStderr();
  ASSERT_TRUE(run(LaunchOutcome(Error("Unknown option: --bogus"))).ok());
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(**state_.launch_request->lock(), std::nullopt);
}

TEST_F(SetupTest, FailuresStopTheStartWithTheirText) {
  // A data folder that cannot be made: a file stands where a folder must go.
  write(dir_.path() / "data" / "io.zelobrowser.Browser", "a file");
  auto failed = run();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "Not a directory (os error 20)");
  EXPECT_EQ(read_file(data()), "a file");
}

TEST_F(SetupTest, AGarbageDatabaseStopsTheStartAndStaysAsItWas) {
  write(data() / "browser.sqlite", std::string(4096, 'x'));
  auto failed = run();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "file is not a database");
  EXPECT_EQ(read_file(data() / "browser.sqlite"), std::string(4096, 'x'));
}

}  // namespace
}  // namespace zelo::setup

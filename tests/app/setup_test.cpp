/*
 * Runs setup_application on an in-memory shell with a data folder in a temporary directory, then
 * checks the browser state, the webviews and menus in the shell, and the files on disk. A test
 * first puts down the files or environment variable an earlier run or the user would have left,
 * then calls run(), then reads the outcome through the fixture's helpers. That order matters,
 * because the start is what reads those inputs. Failing starts are checked for their error text
 * and for leaving the user's files untouched.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/setup.h"
#include "browser_state/database/history_store.h"
#include "browser_state/tabs/list/tab_records.h"
#include "menu/menu_bar.h"
#include "records/session_json.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::app {
namespace {

using testing_support::read_file;

// The parent folders are made first because an ofstream does not create them. The stream is a
// temporary, so it is flushed and closed at the end of its statement and the start sees the
// complete file.
void write(const std::filesystem::path& path, const std::string& contents) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << contents;
}

// Builds the JSON by plain joining without escaping, so the id, URL and title must contain no
// quotes or backslashes. std::to_string writes six decimals: 0.8 becomes 0.800000, which still
// reads back as exactly 0.8.
std::string saved_tab(const std::string& id, const std::string& url, const std::string& title = "T",
                      double zoom = 1.0) {
  return R"({"id":")" + id + R"(","url":")" + url + R"(","title":")" + title + R"(","zoom":)" +
         std::to_string(zoom) + "}";
}

// Both lists hold finished JSON objects, such as those from saved_tab, and are pasted in unquoted.
// An empty list gives [], and an empty active id still gives a string, so the result is valid JSON
// in either case.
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
  // The variable is cleared first, since a value inherited from the surrounding environment would
  // put the database outside the temporary directory. EXPECT is used because the ASSERT macros
  // return from the function, which a constructor does not allow.
  SetupTest() {
    unsetenv("ZELO_DATABASE_PATH");
    shell_.set_app_data_directory(data());
    EXPECT_TRUE(shell_.create_window({.label = "main", .title = "Zelo"}).ok());
    shell_.pump();
  }
  // An environment variable lasts for the whole process, so one set by a test is removed before
  // other tests can see it.
  ~SetupTest() override { unsetenv("ZELO_DATABASE_PATH"); }

  // Only names the folder and does not make it. Tests can therefore put a plain file at this path,
  // or leave it to the start to create the folder.
  std::filesystem::path data() const { return dir_.path() / "data" / "io.zelobrowser.Browser"; }

  // The default outcome is a successful parse that holds no request. The shell is settled after a
  // failed start as well, so the checks that follow look at the state once pending work has run.
  Result<void> run(LaunchOutcome launch = std::optional<records::LaunchRequest>()) {
    Result<void> done = setup_application(shell_, state_, std::move(launch));
    shell_.settle();
    return done;
  }

  // Returns a copy, so the lock is released when the call ends and the caller may lock the state
  // again. The first dereference expects the lock to be healthy, the second reaches the list.
  std::vector<records::BrowserTab> tabs() { return **state_.tabs->lock(); }
  // An asterisk marks the active tab, so one comparison covers the ids, their order and which tab
  // is active.
  std::vector<std::string> tab_ids() {
    std::vector<std::string> ids;
    for (const auto& tab : tabs()) ids.push_back(tab.id + (tab.active ? "*" : ""));
    return ids;
  }
  // An unreadable file is recorded as a test failure and gives an empty session, so value() is not
  // called on an error.
  records::PersistedSession written_session() {
    auto read = records::read_persisted_session(read_file(data() / "session.json"));
    EXPECT_TRUE(read.ok()) << read.message();
    return read.ok() ? read.value() : records::PersistedSession{};
  }

  // Declared first and so destroyed last: the shell and the state, which holds the open database,
  // are gone before the directory object is.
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
  // Index 3 is the bookmarks menu and index 4 the history menu. With nothing stored yet, each has
  // just two items.
  ASSERT_EQ(bar.size(), 6u);
  EXPECT_EQ(bar[3].id, menu::kBookmarksMenuId);
  EXPECT_EQ(bar[3].children.size(), 2u);
  EXPECT_EQ(bar[4].children.size(), 2u);
  // The filter settings are in place for the UI.
  EXPECT_TRUE((*state_.filter_settings->lock())->has_value());
}

TEST_F(SetupTest, AFirstStartOpensOneBlankTabAndWritesTheSession) {
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(tab_ids(), std::vector<std::string>{"tab-1*"});
  EXPECT_EQ(tabs()[0].window_label, "main");
  EXPECT_EQ(tabs()[0].title, "New Tab");
  ASSERT_TRUE(shell_.webview_record("page-tab-1"));
  EXPECT_EQ(shell_.webview_record("page-tab-1")->url(), "about:blank");
  // Compares the whole file, which pins the key order, the two-space indent and the missing final
  // newline. The blank tab is saved with an empty URL although its webview shows about:blank.
  EXPECT_EQ(read_file(data() / "session.json"),
            "{\n  \"version\": 1,\n  \"tabs\": [\n    {\n      \"id\": \"tab-1\",\n      \"url\": \"\",\n"
            "      \"title\": \"New Tab\",\n      \"zoom\": 1.0\n    }\n  ],\n  \"activeTabId\": \"tab-1\",\n"
            "  \"recentlyClosed\": []\n}");
}

// The tabs keep the order of the file, and the active one is found by its id and not by its
// position. The zoom has to reach the webview as well as the tab record, so one is checked on each
// side.
TEST_F(SetupTest, SavedTabsComeBackWithTitleZoomAndActiveTab) {
  write(data() / "session.json",
        session_json({saved_tab("tab-3", "https://a.test/", "A", 1.5), saved_tab("tab-12", "http://b.test/x", "B", 0.8)},
                     "tab-12"));
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(tab_ids(), (std::vector<std::string>{"tab-3", "tab-12*"}));
  EXPECT_EQ(tabs()[0].title, "A");
  EXPECT_EQ(tabs()[0].url, "https://a.test/");
  EXPECT_EQ(tabs()[1].zoom, 0.8);
  EXPECT_EQ(shell_.webview_record("page-tab-3")->zoom(), 1.5);
  EXPECT_EQ(shell_.webview_record("page-tab-12")->url(), "http://b.test/x");
  // The next tab is numbered after the highest saved one.
  EXPECT_EQ(browser::take_next_id(state_), 13u);
}

TEST_F(SetupTest, WhatKilledWritersLeftInTheDataFolderGoesAndNeverReplacesAFile) {
  write(data() / "session.json", session_json({saved_tab("tab-3", "https://a.test/", "A", 1.0)}, "tab-3"));
  // Complete copies that a writer killed before its rename left behind.
  write(data() / "session.json.tmp", session_json({saved_tab("tab-9", "https://left.test/", "Left", 1.0)}, "tab-9"));
  write(data() / "filtering.json.tmp", "{}");
  write(data() / "bookmarks.html.zelo-Ab12Cd", "<DL></DL>");
  write(data() / "notes.txt", "mine");
  ASSERT_TRUE(run().ok());
  // Finding tab-3 and not tab-9 shows that the leftover copy was not taken for the session, even
  // though it is complete and valid.
  EXPECT_EQ(tab_ids(), std::vector<std::string>{"tab-3*"});
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(data())) names.push_back(entry.path().filename());
  // Directory iteration has no fixed order, so the names are sorted before the comparison. The
  // list is exhaustive: a remaining leftover would fail it, and so would the loss of notes.txt.
  // The -shm and -wal files are there because state_ still has the database open in write-ahead
  // mode.
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"browser.sqlite", "browser.sqlite-shm", "browser.sqlite-wal",
                                             "filtering.json", "notes.txt", "session.json"}));
}

// Of five saved tabs two survive. The second tab-2 is a repeat, page-7 has the wrong prefix and
// tab-5 has a javascript URL. The last id is 2^53 + 1, which is accepted as a tab but not counted,
// so the next number is 2 + 1 = 3; the dropped tab-5 does not raise it either.
TEST_F(SetupTest, RejectedRepeatedAndUnusableSavedTabsLeaveTheFile) {
  write(data() / "session.json",
        session_json({saved_tab("tab-2", "https://a.test/"), saved_tab("tab-2", "https://dup.test/"),
                      saved_tab("page-7", "https://c.test/"), saved_tab("tab-5", "javascript:alert(1)"),
                      saved_tab("tab-9007199254740993", "")},
                     "tab-5"));
  ASSERT_TRUE(run().ok());
  // The active tab named is gone: the first restored tab is active.
  EXPECT_EQ(tab_ids(), (std::vector<std::string>{"tab-2*", "tab-9007199254740993"}));
  EXPECT_EQ(shell_.webview_record("page-tab-2")->url(), "https://a.test/");
  // A number above 2^53 leaves the counter alone.
  EXPECT_EQ(browser::take_next_id(state_), 3u);
  // The cleaned list is also written back, so the next start no longer meets the rejected tabs.
  const records::PersistedSession written = written_session();
  ASSERT_EQ(written.tabs.size(), 2u);
  EXPECT_EQ(written.tabs[0].url, "https://a.test/");
  EXPECT_EQ(written.active_tab_id, "tab-2");
}


// Restored tabs have no cap, unlike the recently closed ones. Making the last tab active shows
// that the end of the list is reached and matched.
TEST_F(SetupTest, TenThousandSavedTabsAllComeBack) {
  std::vector<std::string> saved;
  for (int i = 1; i <= 10000; ++i) saved.push_back(saved_tab("tab-" + std::to_string(i), ""));
  write(data() / "session.json", session_json(saved, "tab-10000"));
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(tabs().size(), 10000u);
  EXPECT_TRUE(tabs().back().active);
  EXPECT_EQ(written_session().tabs.size(), 10000u);
}


TEST_F(SetupTest, TheHistoryCacheAndMenuComeFromTheStoredVisits) {
  ASSERT_TRUE(run().ok());
  ASSERT_TRUE(database::with_database(*state_.database, [](database::Connection& connection) {
    return database::insert_history_visit(connection, "https://a.test/", "A", 1);
  }).ok());
  // The next start, in a window without the tabs of this one.
  ASSERT_TRUE(shell_.webview("page-tab-1")->close().ok());
  // A fresh state has no cached history, so the visit found below can only have come from the
  // database file.
  browser::BrowserState restarted = browser::BrowserState::create();
  ASSERT_TRUE(setup_application(shell_, restarted, std::optional<records::LaunchRequest>()).ok());
  ASSERT_EQ((*restarted.history->lock())->size(), 1u);
  EXPECT_EQ(shell_.menu_bar()[4].children.back().id, "history-open-1");
}

TEST_F(SetupTest, AtMostTwentyRecentlyClosedTabsAreKept) {
  std::vector<std::string> closed;
  for (int i = 1; i <= 25; ++i) closed.push_back(saved_tab("tab-" + std::to_string(100 + i), "https://c.test/"));
  // The id without the tab- prefix is dropped before counting. If it used up a place, the twenty
  // kept entries would end at tab-119 instead of tab-120.
  closed.insert(closed.begin() + 3, saved_tab("nope", "https://c.test/"));
  write(data() / "session.json", session_json({}, "", closed));
  ASSERT_TRUE(run().ok());
  const std::vector<records::SessionTab> kept = **state_.recently_closed->lock();
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.front().id, "tab-101");
  EXPECT_EQ(kept.back().id, "tab-120");
  EXPECT_EQ(written_session().recently_closed.size(), 20u);
}

TEST_F(SetupTest, ATruncatedSessionIsMovedAsideAndTheStartGoesOn) {
  // Forty characters end just after the key "url" of the first tab, so the text stops in the
  // middle of an object and cannot be parsed.
  const std::string truncated = session_json({saved_tab("tab-1", "https://a.test/")}, "tab-1").substr(0, 40);
  write(data() / "session.json", truncated);
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(data() / "session.json.unreadable"), truncated);
  // This is the new blank tab, which also gets the number 1, and not the saved one. The session
  // file is then written afresh with it.
  EXPECT_EQ(tab_ids(), std::vector<std::string>{"tab-1*"});
  EXPECT_EQ(written_session().tabs.size(), 1u);
}

TEST_F(SetupTest, ASessionOfAnotherVersionIsKeptAside) {
  // This is valid JSON, so the version number alone decides that it is moved aside.
  const std::string version_2 = R"({"version":2,"tabs":[],"activeTabId":""})";
  write(data() / "session.json", version_2);
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(data() / "session.json.unreadable"), version_2);
}

// A file that cannot be parsed is left byte for byte as it was, yet the state still receives
// settings and the path of that file.
TEST_F(SetupTest, FilterSettingsAreWrittenOnlyWhenThereIsNoFile) {
  write(data() / "filtering.json", "{ not json");
  ASSERT_TRUE(run().ok());
  EXPECT_EQ(read_file(data() / "filtering.json"), "{ not json");
  EXPECT_TRUE((*state_.filter_settings->lock())->has_value());
  EXPECT_EQ(**state_.filter_settings_path->lock(), data() / "filtering.json");
}

TEST_F(SetupTest, TheDatabasePathCanComeFromTheEnvironment) {
  // The folder "elsewhere" does not exist yet, so the start has to make the parent folders of a
  // path from the environment too.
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

// A command line error does not fail the start: run() succeeds, nothing goes to stderr and the
// stored request is empty.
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
  // Number 20 is ENOTDIR on Linux. The text of the system error has to reach the caller unchanged.
  EXPECT_EQ(failed.message(), "Not a directory (os error 20)");
  EXPECT_EQ(read_file(data()), "a file");
}

TEST_F(SetupTest, AGarbageDatabaseStopsTheStartAndStaysAsItWas) {
  // A file of x characters lacks the SQLite header, so SQLite refuses it with the message checked
  // below. No tab exists afterwards, which shows that the database is opened before tabs are
  // restored.
  write(data() / "browser.sqlite", std::string(4096, 'x'));
  auto failed = run();
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "file is not a database");
  EXPECT_EQ(read_file(data() / "browser.sqlite"), std::string(4096, 'x'));
  EXPECT_TRUE(tabs().empty());
}

}  // namespace
}  // namespace zelo::app

#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "browser_state/browser_state.h"
#include "browser_state/write_queue.h"
#include "database_fixture.h"
#include "records/session_json.h"
#include "session/session_file.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::session {
namespace {

using testing_support::poison;
using testing_support::read_file;
using testing_support::TempDir;
using testing_support::write_file;

records::BrowserTab tab(std::string id, std::string window, bool active, bool is_private,
                        std::string url = "https://example.com/", double zoom = 1.0) {
  records::BrowserTab t;
  t.id = std::move(id);
  t.window_label = std::move(window);
  t.url = std::move(url);
  t.title = "Title " + t.id;
  t.active = active;
  t.is_private = is_private;
  t.zoom = zoom;
  return t;
}

class SessionFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = browser::BrowserState::create();
    set_path(dir_ / "data/session.json");
  }
  void set_path(std::optional<std::filesystem::path> path) { **state_.session_path->lock() = std::move(path); }
  void set_tabs(std::vector<records::BrowserTab> tabs) { **state_.tabs->lock() = std::move(tabs); }
  std::filesystem::path path() const { return dir_ / "data/session.json"; }

  TempDir dir_;
  browser::BrowserState state_;
};

TEST_F(SessionFileTest, WritesThePrettyFileWithoutPrivateTabs) {
  set_tabs({tab("tab-1", "main", false, false, "https://a.example/", 1.25),
            tab("tab-2", "main", true, true),
            tab("tab-3", "browser-window-4", true, false, "", 2.0)});
  **state_.recently_closed->lock() = {records::SessionTab{"tab-9", "https://c.example/", "C \"q\"", 0.5}};
  ASSERT_TRUE(save_session_now(state_).ok());
  EXPECT_EQ(read_file(path()),
            "{\n"
            "  \"version\": 1,\n"
            "  \"tabs\": [\n"
            "    {\n"
            "      \"id\": \"tab-1\",\n"
            "      \"url\": \"https://a.example/\",\n"
            "      \"title\": \"Title tab-1\",\n"
            "      \"zoom\": 1.25\n"
            "    },\n"
            "    {\n"
            "      \"id\": \"tab-3\",\n"
            "      \"url\": \"\",\n"
            "      \"title\": \"Title tab-3\",\n"
            "      \"zoom\": 2.0\n"
            "    }\n"
            "  ],\n"
            "  \"activeTabId\": \"tab-3\",\n"
            "  \"recentlyClosed\": [\n"
            "    {\n"
            "      \"id\": \"tab-9\",\n"
            "      \"url\": \"https://c.example/\",\n"
            "      \"title\": \"C \\\"q\\\"\",\n"
            "      \"zoom\": 0.5\n"
            "    }\n"
            "  ]\n"
            "}");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data/session.json.tmp"));
}

TEST_F(SessionFileTest, ActiveTabChoice) {
  struct Case {
    const char* name;
    std::vector<records::BrowserTab> tabs;
    std::string expected;
  } cases[] = {
      {"only private tabs", {tab("tab-1", "main", true, true)}, ""},
      {"first active is private, a later window's is not",
       {tab("tab-1", "main", true, true), tab("tab-2", "main", false, false),
        tab("tab-3", "browser-window-2", true, false)},
       "tab-3"},
      {"every active tab private", {tab("tab-1", "main", true, true), tab("tab-2", "main", false, false)}, "tab-2"},
      {"two windows, both active", {tab("tab-5", "browser-window-2", true, false), tab("tab-6", "main", true, false)},
       "tab-5"},
  };
  for (const Case& c : cases) {
    set_tabs(c.tabs);
    ASSERT_TRUE(save_session_now(state_).ok());
    auto loaded = records::read_persisted_session(read_file(path()));
    ASSERT_TRUE(loaded.ok()) << loaded.message();
    EXPECT_EQ(loaded->active_tab_id, c.expected) << c.name;
  }
}

TEST_F(SessionFileTest, NoPathWritesNothingAndTakesNoTabLock) {
  set_path(std::nullopt);
  poison(state_.tabs);
  EXPECT_TRUE(save_session_now(state_).ok());
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));
}

TEST_F(SessionFileTest, UnavailableMembers) {
  poison(state_.recently_closed);
  EXPECT_EQ(save_session_now(state_).message(), "Browser state is unavailable");
  poison(state_.session_path);
  EXPECT_EQ(save_session_now(state_).message(), "Session path is unavailable");
  EXPECT_FALSE(std::filesystem::exists(path()));
}

TEST_F(SessionFileTest, FileSystemFailures) {
  set_path(std::filesystem::path("session.json"));
  EXPECT_EQ(save_session_now(state_).message(), "Session path has no parent directory");

  // A folder in the file's place: the rename fails and the temporary goes.
  set_path(path());
  std::filesystem::create_directories(path());
  EXPECT_EQ(save_session_now(state_).message(), "Is a directory (os error 21)");
  EXPECT_TRUE(std::filesystem::is_directory(path()));
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data/session.json.tmp"));
  std::filesystem::remove(path());

  // A temporary file left behind by a crash is replaced; a removed folder is
  // made again.
  write_file(dir_ / "data/session.json.tmp", std::string(10000, 'x'));
  ASSERT_TRUE(save_session_now(state_).ok());
  EXPECT_TRUE(records::read_persisted_session(read_file(path())).ok());
  std::filesystem::remove_all(dir_ / "data");
  ASSERT_TRUE(save_session_now(state_).ok());
  EXPECT_TRUE(std::filesystem::exists(path()));
}

TEST_F(SessionFileTest, StoresNoUserNameOrPassword) {
  set_tabs({tab("tab-1", "main", true, false, "https://ann:hunter2@mail.example/inbox")});
  **state_.recently_closed->lock() = {records::SessionTab{"tab-2", "http://bob@old.example/", "Old", 1.0}};
  ASSERT_TRUE(save_session_now(state_).ok());
  const std::string saved = read_file(path());
  EXPECT_EQ(saved.find("hunter2"), std::string::npos) << saved;
  EXPECT_EQ(saved.find("bob"), std::string::npos) << saved;
  auto loaded = records::read_persisted_session(saved);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_EQ(loaded->tabs.at(0).url, "https://mail.example/inbox");
  EXPECT_EQ(loaded->recently_closed.at(0).url, "http://old.example/");
}

TEST_F(SessionFileTest, SavesFromManyThreadsNeverTearTheFile) {
  std::vector<std::thread> savers;
  for (int t = 0; t < 8; ++t) {
    savers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        {
          auto tabs = state_.tabs->lock();
          (*tabs)->push_back(tab("tab-" + std::to_string(t * 100 + i), "main", false, false));
        }
        EXPECT_TRUE(save_session_now(state_).ok());
      }
    });
  }
  for (auto& saver : savers) saver.join();
  auto loaded = records::read_persisted_session(read_file(path()));
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_EQ(loaded->tabs.size(), 200u);
}

// The saves commands make: the snapshot at the call, the write in the queue.
class QueuedSaveTest : public SessionFileTest {
 protected:
  std::vector<std::string> saved_ids() const {
    auto loaded = records::read_persisted_session(read_file(path()));
    EXPECT_TRUE(loaded.ok()) << loaded.message();
    std::vector<std::string> ids;
    if (loaded) {
      for (const auto& saved : loaded->tabs) ids.push_back(saved.id);
    }
    return ids;
  }
  // Holds the queue until the returned promise is kept.
  std::shared_ptr<std::promise<void>> hold_queue() {
    auto release = std::make_shared<std::promise<void>>();
    state_.writes->enqueue(shell_.tasks(), [held = release->get_future().share()] { held.wait(); });
    return release;
  }

  shell::testing::InMemoryShell shell_;
};

TEST_F(QueuedSaveTest, TheSnapshotIsTakenAtTheCallAndWrittenByTheQueue) {
  set_tabs({tab("tab-1", "main", true, false)});
  auto release = hold_queue();
  ASSERT_TRUE(save_session(shell_, state_).ok());
  set_tabs({tab("tab-1", "main", true, false), tab("tab-2", "main", false, false)});
  EXPECT_FALSE(std::filesystem::exists(path()));
  release->set_value();
  state_.writes->flush();
  EXPECT_EQ(saved_ids(), std::vector<std::string>{"tab-1"});
}

TEST_F(QueuedSaveTest, AnOlderSnapshotNeverReplacesANewerOne) {
  // A page-caused save takes its snapshot when the queue reaches it; a
  // command's snapshot queued behind it was taken before that.
  set_tabs({tab("tab-1", "main", true, false)});
  auto release = hold_queue();
  state_.writes->enqueue(shell_.tasks(), [this] { ASSERT_TRUE(save_session_now(state_).ok()); });
  ASSERT_TRUE(save_session(shell_, state_).ok());
  set_tabs({tab("tab-1", "main", true, false), tab("tab-2", "main", false, false)});
  release->set_value();
  state_.writes->flush();
  EXPECT_EQ(saved_ids(), (std::vector<std::string>{"tab-1", "tab-2"}));

  // Saves from many threads: the file ends with the latest state, whatever
  // order their writes were queued in.
  set_tabs({});
  std::vector<std::thread> savers;
  for (int t = 0; t < 8; ++t) {
    savers.emplace_back([&, t] {
      for (int i = 0; i < 25; ++i) {
        {
          auto tabs = state_.tabs->lock();
          (*tabs)->push_back(tab("tab-" + std::to_string(t * 100 + i), "main", false, false));
        }
        EXPECT_TRUE(save_session(shell_, state_).ok());
      }
    });
  }
  for (auto& saver : savers) saver.join();
  state_.writes->flush();
  EXPECT_EQ(saved_ids().size(), 200u);
}

TEST_F(QueuedSaveTest, ASnapshotFailureIsAnsweredAWriteFailureGoesToStandardError) {
  poison(state_.tabs);
  EXPECT_EQ(save_session(shell_, state_).message(), "Browser state is unavailable");
  state_.tabs = browser::BrowserState::create().tabs;
  set_path(std::filesystem::path("session.json"));
  EXPECT_EQ(save_session(shell_, state_).message(), "Session path has no parent directory");
  state_.writes->flush();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "data"));

  // The session file's folder is a file: the write fails after the answer.
  write_file(dir_ / "data", "x");
  set_path(path());
  ::testing::internal::CaptureStderr();
  EXPECT_TRUE(save_session(shell_, state_).ok());
  state_.writes->flush();
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "could not save the session: Not a directory (os error 20)\n");

  // Without a session path nothing is queued and no lock is taken.
  set_path(std::nullopt);
  poison(state_.tabs);
  EXPECT_TRUE(save_session(shell_, state_).ok());
}

TEST_F(SessionFileTest, LoadRoundTripAndIntegerZoom) {
  set_tabs({tab("tab-1", "main", true, false, "https://a.example/", 1.5)});
  ASSERT_TRUE(save_session_now(state_).ok());
  records::PersistedSession loaded = load_session(path());
  ASSERT_EQ(loaded.tabs.size(), 1u);
  EXPECT_EQ(loaded.tabs[0].zoom, 1.5);
  EXPECT_EQ(loaded.active_tab_id, "tab-1");

  write_file(path(), R"({"version":1,"tabs":[{"id":"tab-1","url":"","title":"t","zoom":2}],"activeTabId":""})");
  loaded = load_session(path());
  ASSERT_EQ(loaded.tabs.size(), 1u);
  set_tabs({tab("tab-1", "main", false, false, "", loaded.tabs[0].zoom)});
  ASSERT_TRUE(save_session_now(state_).ok());
  EXPECT_NE(read_file(path()).find("\"zoom\": 2.0"), std::string::npos);
}

TEST(LoadSession, UnusableFilesGiveTheEmptySessionAndAreKept) {
  const std::string full = R"({"version":1,"tabs":[{"id":"tab-1","url":"https://a/","title":"A"}],"activeTabId":"tab-1","recentlyClosed":[]})";
  const std::string cases[] = {
      "",
      "not json",
      "\xEF\xBB\xBF" + full,                                   // byte-order mark
      full + " x",                                             // trailing text
      full.substr(0, full.size() / 2),                         // cut in half
      R"({"version":1,"tabs":[]})",                             // no activeTabId
      R"({"version":1,"version":1,"tabs":[],"activeTabId":""})",  // repeated key
      R"({"version":2,"tabs":[],"activeTabId":""})",
      R"({"version":1.0,"tabs":[],"activeTabId":""})",
      R"({"version":1,"tabs":[{"id":"a","url":"","title":"","zoom":null}],"activeTabId":""})",
      "\xFF\xFE{}",
  };
  for (const std::string& contents : cases) {
    TempDir dir;
    auto path = dir / "session.json";
    write_file(path, contents);
    EXPECT_EQ(load_session(path), records::PersistedSession{}) << contents;
    EXPECT_FALSE(std::filesystem::exists(path)) << contents;
    EXPECT_EQ(read_file(dir / "session.json.unreadable"), contents);
  }
}

TEST(LoadSession, EveryUnusableFileIsKeptAndTheNextSaveReplacesNothingOfThem) {
  TempDir dir;
  auto path = dir / "session.json";
  write_file(path, "first broken");
  (void)load_session(path);
  write_file(path, "second broken");
  (void)load_session(path);
  EXPECT_EQ(read_file(dir / "session.json.unreadable"), "first broken");
  EXPECT_EQ(read_file(dir / "session.json.2.unreadable"), "second broken");

  auto state = browser::BrowserState::create();
  **state.session_path->lock() = path;
  ASSERT_TRUE(save_session_now(state).ok());
  EXPECT_EQ(read_file(dir / "session.json.unreadable"), "first broken");
}

TEST(LoadSession, AbsentFileOrFolderIsLeftAlone) {
  TempDir dir;
  EXPECT_EQ(load_session(dir / "session.json"), records::PersistedSession{});
  EXPECT_TRUE(std::filesystem::is_empty(dir.path()));
  std::filesystem::create_directory(dir / "session.json");
  EXPECT_EQ(load_session(dir / "session.json"), records::PersistedSession{});
  EXPECT_TRUE(std::filesystem::is_directory(dir / "session.json"));
  EXPECT_FALSE(std::filesystem::exists(dir / "session.json.unreadable"));
}

TEST(LoadSession, OptionalPartsAndArrayForm) {
  TempDir dir;
  auto path = dir / "session.json";
  write_file(path, R"({"version":1,"extra":{"x":[1]},"tabs":[{"id":"tab-1","url":"u","title":"t","more":true}],"activeTabId":"x"})");
  auto loaded = load_session(path);
  ASSERT_EQ(loaded.tabs.size(), 1u);
  EXPECT_EQ(loaded.tabs[0].zoom, 1.0);
  EXPECT_TRUE(loaded.recently_closed.empty());
  write_file(path, R"([1,[["tab-2","u","t",1.5]],"tab-2",[]])");
  loaded = load_session(path);
  ASSERT_EQ(loaded.tabs.size(), 1u);
  EXPECT_EQ(loaded.tabs[0].id, "tab-2");
  EXPECT_EQ(loaded.tabs[0].zoom, 1.5);
}

}  // namespace
}  // namespace zelo::session

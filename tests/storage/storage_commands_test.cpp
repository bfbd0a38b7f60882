#include <gtest/gtest.h>

#include "browser/bookmarks/bookmark_service.h"
#include "browser/database/bookmark_store.h"
#include "browser/database/favicon_store.h"
#include "browser/database/history_store.h"
#include "browser/events/event_names.h"
#include "browser/history/history_service.h"
#include "browser/state/browser_state.h"
#include "commands/bookmarks/bookmark_commands.h"
#include "commands/history/history_commands.h"
#include "shell/testing/in_memory_shell.h"
#include "test_support.h"

namespace zelo::commands {
namespace {

using browser::history_entry_for_menu;
using browser::kBookmarksChangedEvent;
using browser::kHistoryChangedEvent;
using browser::record_history_visit;
using browser::reload_bookmarks;
using browser::update_history_title;
using database::bookmark_url_by_id;
using records::Bookmark;
using records::BookmarkFolder;
using records::BookmarkNode;
using testing_support::poison;
using testing_support::TempDir;

class StorageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = browser::BrowserState::create();
    auto opened = database::open_browser_database(db_path());
    ASSERT_TRUE(opened.ok()) << opened.message();
    **state_.database->lock() = std::move(opened).value();
    for (const char* label : {"main", "browser-window-2"}) {
      shell::WindowSettings settings;
      settings.label = label;
      ASSERT_TRUE(shell_.create_window(std::move(settings)).ok());
    }
    add_page("main", "page-tab-1", false);
    add_page("main", "page-tab-2", true);
    add_page("browser-window-2", "page-tab-3", false);
    add_page("main", "address-suggestions-main", false);
  }
  void add_page(const std::string& window, const std::string& label, bool is_private) {
    shell::WebviewSettings settings;
    settings.label = label;
    settings.url = "https://example.com/";
    settings.bounds = shell::LogicalRect{0, 0, 100, 100};
    settings.private_mode = is_private;
    auto made = shell_.window(window)->create_child_webview(std::move(settings));
    ASSERT_TRUE(made.ok()) << made.message();
  }
  std::filesystem::path db_path() const { return dir_ / "browser.sqlite"; }
  std::string sql(const std::string& statement) { return testing_support::sqlite3_shell(db_path(), statement); }
  std::vector<std::string> history_event_targets() {
    std::vector<std::string> targets;
    for (const auto& event : shell_.events_named(kHistoryChangedEvent)) targets.push_back(event.target);
    std::sort(targets.begin(), targets.end());
    return targets;
  }
  std::size_t cache_size() { return (*state_.history->lock())->size(); }

  TempDir dir_;
  shell::testing::InMemoryShell shell_;
  browser::BrowserState state_;
};

TEST_F(StorageCommandsTest, OnlyTheTrustedUiMayCall) {
  struct Case {
    std::string label;
    bool trusted;
  } cases[] = {
      {"main", true},           {"browser-window-", true},  {"browser-window-7", true},
      {"Main", false},          {"main2", false},           {"browser-window", false},
      {"Browser-window-1", false}, {"page-tab-1", false},   {"address-suggestions-main", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_history(c.label, state_).ok(), c.trusted) << c.label;
    EXPECT_EQ(search_history(c.label, state_, "").ok(), c.trusted) << c.label;
    EXPECT_EQ(load_bookmarks(shell_, c.label, state_, {}).ok(), c.trusted) << c.label;
    EXPECT_EQ(save_bookmarks(shell_, c.label, state_, {}).ok(), c.trusted) << c.label;
  }
  EXPECT_EQ(get_history("page-tab-1", state_).message(), "History is only available to the trusted browser UI");
  EXPECT_EQ(clear_history(shell_, "page-tab-1", state_).message(),
            "History can only be cleared from the trusted browser UI");
  EXPECT_EQ(clear_browsing_data(shell_, "page-tab-1", state_).message(),
            "Browsing data can only be cleared from the trusted browser UI");
  EXPECT_EQ(load_bookmarks(shell_, "page-tab-1", state_, {}).message(),
            "Bookmarks are only available to the trusted browser UI");
  EXPECT_EQ(save_bookmarks(shell_, "page-tab-1", state_, {}).message(),
            "Bookmarks can only be changed from the trusted browser UI");
  EXPECT_EQ(export_bookmarks_html("page-tab-1", state_, (dir_ / "x.html").string()).message(),
            "Bookmarks can only be exported from the trusted browser UI");
  EXPECT_EQ(import_bookmarks_html(shell_, "page-tab-1", state_, (dir_ / "x.html").string()).message(),
            "Bookmarks can only be imported from the trusted browser UI");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.html"));
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(StorageCommandsTest, VisitsTitlesAndTheCache) {
  record_history_visit(shell_, state_, "https://a.example/", "A");
  record_history_visit(shell_, state_, "https://a.example/", "A");
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "browser-window-2", "main", "main"}));
  EXPECT_EQ(cache_size(), 2u);

  shell_.clear_events();
  update_history_title(shell_, state_, "https://a.example/", "");
  auto list = get_history("main", state_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[0].title, "");
  EXPECT_EQ((*list)[1].title, "A");
  EXPECT_EQ(*(*state_.history->lock()), *list);
  auto now = static_cast<std::uint64_t>(database::unix_seconds_now());
  EXPECT_LE((*list)[0].visited_at, now);
  EXPECT_GE((*list)[0].visited_at + 5, now);
  auto events = shell_.events_named(kHistoryChangedEvent);
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].payload_json.substr(0, 43), R"([{"id":"2","url":"https://a.example/","titl)");

  // A title for a page never visited changes nothing but still refreshes.
  shell_.clear_events();
  update_history_title(shell_, state_, "https://never.example/", "N");
  EXPECT_EQ(history_event_targets().size(), 2u);
  EXPECT_EQ(*search_history("main", state_, "  A.EXAMPLE "), *list);
}

TEST_F(StorageCommandsTest, VisitsAreStoredWithoutUserNameOrPassword) {
  record_history_visit(shell_, state_, "https://ann:hunter2@mail.example/inbox", "Mail");
  update_history_title(shell_, state_, "https://ann:hunter2@mail.example/inbox", "Inbox (3)");
  auto list = get_history("main", state_);
  ASSERT_TRUE(list.ok());
  ASSERT_EQ(list->size(), 1u);
  EXPECT_EQ((*list)[0].url, "https://mail.example/inbox");
  EXPECT_EQ((*list)[0].title, "Inbox (3)");
  for (const auto& event : shell_.events()) {
    EXPECT_EQ(event.payload_json.find("hunter2"), std::string::npos);
  }
}

TEST_F(StorageCommandsTest, WithoutDatabaseVisitsAreReportedAndTitlesDropped) {
  auto empty = browser::BrowserState::create();
  ::testing::internal::CaptureStderr();
  record_history_visit(shell_, empty, "https://a.example/", "A");
  update_history_title(shell_, empty, "https://a.example/", "B");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "could not record browsing history: Browser database is unavailable\n");
  EXPECT_TRUE(shell_.events().empty());
  EXPECT_EQ(get_history("main", empty).message(), "Browser database is unavailable");
  EXPECT_EQ(reload_bookmarks(shell_, empty).message(), "Browser database is unavailable");
}

TEST_F(StorageCommandsTest, ClearHistoryKeepsFaviconsAndTellsEveryWindow) {
  REQUIRE_SQLITE3_SHELL();
  record_history_visit(shell_, state_, "https://a.example/", "A");
  {
    auto held = state_.database->lock();
    ASSERT_TRUE(database::save_page_favicon(***held, "https://a.example/", "i", std::nullopt, std::nullopt).ok());
  }
  shell_.clear_events();
  ASSERT_TRUE(clear_history(shell_, "main", state_).ok());
  EXPECT_TRUE(get_history("main", state_)->empty());
  EXPECT_EQ(cache_size(), 0u);
  for (const auto& event : shell_.events_named(kHistoryChangedEvent)) EXPECT_EQ(event.payload_json, "[]");
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "main"}));
  EXPECT_EQ(sql("SELECT count(*) FROM favicons;"), "1\n");
  // Clearing an empty history succeeds the same way.
  ASSERT_TRUE(clear_history(shell_, "main", state_).ok());
}

TEST_F(StorageCommandsTest, ClearHistoryWithPoisonedCache) {
  record_history_visit(shell_, state_, "https://a.example/", "A");
  shell_.clear_events();
  poison(state_.history);
  EXPECT_EQ(clear_history(shell_, "main", state_).message(), "History is unavailable");
  EXPECT_TRUE(get_history("main", state_)->empty());
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(StorageCommandsTest, ClearBrowsingDataAsksEveryTabWebviewOnce) {
  REQUIRE_SQLITE3_SHELL();
  add_page("browser-window-2", "page-", false);
  record_history_visit(shell_, state_, "https://a.example/", "A");
  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, {Bookmark{"b", "B", "https://b/", std::nullopt, "data:image/png;base64,AA=="}}).ok());
  shell_.clear_events();
  ASSERT_TRUE(clear_browsing_data(shell_, "browser-window-2", state_).ok());
  for (const char* label : {"page-tab-1", "page-tab-2", "page-tab-3", "page-"}) {
    EXPECT_EQ(shell_.webview_record(label)->clear_browsing_data_count(), 1) << label;
  }
  for (const char* label : {"main", "browser-window-2", "address-suggestions-main"}) {
    EXPECT_EQ(shell_.webview_record(label)->clear_browsing_data_count(), 0) << label;
  }
  EXPECT_TRUE(get_history("main", state_)->empty());
  EXPECT_EQ(history_event_targets(), (std::vector<std::string>{"browser-window-2", "main"}));
  EXPECT_EQ(sql("SELECT (SELECT count(*) FROM bookmarks) || '/' || (SELECT count(*) FROM favicons);"), "1/1\n");
}

TEST_F(StorageCommandsTest, BookmarksLoadSaveReloadAndMenuLookup) {
  std::vector<BookmarkNode> legacy{BookmarkFolder{"f", "Folder", {Bookmark{"b", "B", "https://b/", std::nullopt, std::nullopt}}}};
  auto loaded = load_bookmarks(shell_, "main", state_, legacy);
  ASSERT_TRUE(loaded.ok()) << loaded.message();
  EXPECT_EQ(*loaded, legacy);
  // Once migrated, the argument is ignored.
  EXPECT_EQ(*load_bookmarks(shell_, "main", state_, {}), legacy);
  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, {}).ok());
  EXPECT_TRUE(load_bookmarks(shell_, "main", state_, legacy)->empty());
  EXPECT_TRUE(shell_.events().empty());

  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, legacy).ok());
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
  ASSERT_TRUE(save_bookmarks(shell_, "main", state_, {Bookmark{"b", "B & co", "https://b/", std::nullopt, std::nullopt}}).ok());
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
            "Is a directory (os error 21)");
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
  EXPECT_EQ(load_bookmarks(shell_, "main", state_, {})->size(), 2u);
}

}  // namespace
}  // namespace zelo::commands

/*
 * Drives the menu bar from both sides, with an in-memory shell and a database in a temporary
 * folder. A chosen item runs through the shell's menu listener into on_menu_event, which sends an
 * event to the focused browser window, zooms its active tab, or looks up a stored bookmark or
 * visit. In the other direction, commands and history changes rewrite the bar, which the tests
 * read back as item ids and check marks. State lasts through a test, so later steps build on
 * earlier ones. The number format of visit ids is tested on its own at the end.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/menu_events.h"
#include "browser_state/database/bookmark_store.h"
#include "browser_state/database/history_store.h"
#include "browser/history/history_service.h"
#include "browser_state/tabs/list/tab_records.h"
#include "commands/all_commands.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "menu/tab_position_menu.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::menu {
namespace {

using app::on_menu_event;
using app::parse_history_visit_id;
using shell::MenuItem;
using shell::testing::EmittedEvent;

// A folder "f" holding the bookmark "b" of https://b.test/.
std::vector<records::BookmarkNode> folder_with_one_bookmark() {
  records::Bookmark bookmark;
  bookmark.id = "b";
  bookmark.title = "B";
  bookmark.url = "https://b.test/";
  return {records::BookmarkFolder{"f", "Folder", {bookmark}}};
}

// A browser with the full menu bar, a database in a temporary folder, the
// windows "main" (focused) and "browser-window-2", and the command IPC.
class MenuTest : public testing::Test {
 protected:
  MenuTest() {
    auto opened = database::open_browser_database(dir_ / "browser.sqlite");
    EXPECT_TRUE(opened.ok());
    **state_.database->lock() = std::move(opened).value();
    EXPECT_TRUE(install_menu_bar(shell_).ok());
    shell_.add_menu_listener([this](const std::string& id) {
      on_menu_event(shell_, state_, positions_, id);
    });
    // The dispatcher gets the same state_ and positions_ as the menu listener, so a position
    // reported by command and one chosen in the menu end up in the same place.
    auto dispatcher = std::make_shared<dispatch::Dispatcher>(
        shell_, state_, positions_,
        std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
    shell_.set_ipc_handler(
        dispatch::make_ipc_handler(shell_, capabilities::CapabilityTable::built_in(), dispatcher));
    EXPECT_TRUE(shell_.create_window({.label = "browser-window-2", .title = "Zelo"}).ok());
    // Tests that never call focus_window() rely on this window having the focus.
    EXPECT_TRUE(shell_.create_window({.label = "main", .title = "Zelo"}).ok());
    shell_.pump();
    shell_.clear_events();
  }

  // Holds the database lock while the operation runs and frees it on return, so anything that
  // takes the lock itself, such as a menu rebuild, belongs outside the operation. The three stars
  // open the lock's result, the guard and the connection it holds.
  template <typename Operation>
  void with_connection(Operation operation) {
    auto held = state_.database->lock();
    operation(***held);
  }

  // Clearing first means that the returned events belong to this choice alone; pump() has to run
  // before they are read.
  std::vector<EmittedEvent> choose(const std::string& id) {
    shell_.clear_events();
    shell_.choose_menu_item(id);
    shell_.pump();
    return shell_.events();
  }

  // The bar is copied into bar_ because the returned reference must outlive this call. It holds
  // only until the next call, which replaces bar_, so don't keep two of these references at once.
  const MenuItem& top_menu(std::string_view id) {
    bar_ = shell_.menu_bar();
    for (const MenuItem& menu : bar_) {
      if (menu.id == id) return menu;
    }
    throw std::runtime_error("no such menu");
  }

  // The position items sit one level down, in a submenu of the View menu. Returning a list instead
  // of a single id lets a test notice two marks at once, or none.
  std::vector<std::string> checked_positions() {
    std::vector<std::string> out;
    for (const MenuItem& view_item : top_menu(kViewMenuId).children) {
      for (const MenuItem& item : view_item.children) {
        if (item.checked) out.push_back(item.id);
      }
    }
    return out;
  }

  std::vector<std::string> item_ids(std::string_view menu_id) {
    std::vector<std::string> out;
    for (const MenuItem& item : top_menu(menu_id).children) {
      // Separators are kept as "---" so that the comparisons also cover where they stand and
      // whether they are there at all.
      out.push_back(item.kind == MenuItem::Kind::kSeparator ? "---" : item.id);
    }
    return out;
  }

  // Declared first and so destroyed last: the folder object outlives the database connection held
  // in state_.
  testing_support::TempDir dir_{"zelo-menu"};
  shell::testing::InMemoryShell shell_;
  browser::BrowserState state_ = browser::BrowserState::create();
  TabPositionMenuState positions_;
  std::vector<MenuItem> bar_;
};

TEST_F(MenuTest, ItemsSendTheirEventToTheFocusedWindow) {
  struct Case {
    std::string id;
    std::vector<EmittedEvent> events;
  };
  // Whatever follows "shortcut-" becomes the payload as a JSON string, without a check that such a
  // shortcut exists. A repeated prefix goes as a whole, so "shortcut-shortcut-find" gives "find",
  // and the bare prefix gives "". Position names are checked, though: "Left" with a capital sends
  // nothing, and neither does an unknown id.
  const Case cases[] = {
      {"open-settings", {{"main", "browser://open-settings", "null"}}},
      {"show-history", {{"main", "browser://show-history", "null"}}},
      {"history-show-all", {{"main", "browser://show-history", "null"}}},
      {"show-downloads", {{"main", "browser://show-downloads", "null"}}},
      {"show-shortcuts", {{"main", "browser://show-shortcuts", "null"}}},
      {"clear-history", {{"main", "browser://clear-history-request", "null"}}},
      {"import-bookmarks", {{"main", "browser://import-bookmarks", "null"}}},
      {"export-bookmarks", {{"main", "browser://export-bookmarks", "null"}}},
      {"shortcut-new-tab", {{"main", "browser://shortcut", R"("new-tab")"}}},
      {"shortcut-next-tab-page", {{"main", "browser://shortcut", R"("next-tab-page")"}}},
      {"shortcut-go-forward", {{"main", "browser://shortcut", R"("go-forward")"}}},
      {"shortcut-shortcut-find", {{"main", "browser://shortcut", R"("find")"}}},
      {"shortcut-", {{"main", "browser://shortcut", R"("")"}}},
      {"tab-position-", {}},
      {"tab-position-Left", {}},
      {"bookmark-open-", {}},
      {"history-open-", {}},
      {"unknown-item", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose(c.id), c.events) << c.id;
  }
}

TEST_F(MenuTest, NothingHappensWhileNoBrowserWindowIsFocused) {
  with_connection([](database::Connection& connection) {
    // Without this visit, "history-open-1" would stay silent for want of a URL, and the row below
    // would say nothing about focus. An ASSERT in a lambda leaves only the lambda, not the test.
    ASSERT_TRUE(database::insert_history_visit(connection, "https://a.test/", "A", 1).ok());
  });
  shell_.focus_window(std::nullopt);
  shell_.pump();
  for (std::string id : {"open-settings", "shortcut-new-tab", "zoom-in", "tab-position-top",
                         "history-open-1", "show-shortcuts"}) {
    EXPECT_EQ(choose(id), std::vector<EmittedEvent>{}) << id;
  }
  // The missing focus must stop the change itself, not just the event: "tab-position-top" leaves
  // the stored position and the mark at the default, "left".
  EXPECT_EQ(positions_.position_for("main"), "left");
  EXPECT_EQ(checked_positions(), std::vector<std::string>{"tab-position-left"});
}

TEST_F(MenuTest, ZoomItemsZoomTheFocusedWindowsActiveTab) {
  shell::WebviewSettings page;
  // The label is "page-" followed by the tab record's id, "tab-1"; the two must match for the zoom
  // to reach this webview.
  page.label = "page-tab-1";
  page.url = "https://a.test/";
  ASSERT_TRUE(shell_.window("main")->create_child_webview(page).ok());
  (*state_.tabs->lock())->push_back(browser::new_window_tab("tab-1", "https://a.test/", true, false, "main"));
  EXPECT_EQ(choose("zoom-in"), std::vector<EmittedEvent>{});
  EXPECT_DOUBLE_EQ(shell_.webview("page-tab-1")->zoom(), 1.1);
  // The steps go on from the 1.1 reached above: 1.1 to 1.0, then to 0.9. The tab's record is read
  // here and the webview elsewhere, as both have to follow the zoom.
  choose("zoom-out");
  choose("zoom-out");
  EXPECT_DOUBLE_EQ((*state_.tabs->lock())->front().zoom, 0.9);
  choose("zoom-reset");
  EXPECT_DOUBLE_EQ(shell_.webview("page-tab-1")->zoom(), 1.0);
}

TEST_F(MenuTest, EventsGoToWhicheverBrowserWindowHasTheFocus) {
  shell_.focus_window("browser-window-2");
  shell_.pump();
  EXPECT_EQ(choose("shortcut-close-tab"),
            (std::vector<EmittedEvent>{{"browser-window-2", "browser://shortcut", R"("close-tab")"}}));
}

// The items the UI answers in one of its own fields give its webview the
// keyboard first, wherever it was (here with a tab's page); the others leave
// it where it is.
TEST_F(MenuTest, ShortcutItemsThatTypeIntoTheUiGiveItTheKeyboard) {
  shell::WebviewSettings page;
  page.label = "page-tab-1";
  page.url = "https://a.test/";
  page.focus = true;
  ASSERT_TRUE(shell_.window("main")->create_child_webview(page).ok());
  const std::pair<std::string, bool> cases[] = {
      {"shortcut-new-tab", true},      {"shortcut-new-private-tab", true},
      {"shortcut-focus-address", true}, {"shortcut-find", true},
      {"shortcut-reload", false},      {"shortcut-close-tab", false},
      {"shortcut-next-tab", false},    {"show-history", false},
  };
  for (const auto& [id, ui_takes_keys] : cases) {
    // An earlier row may have moved the keyboard to the UI, so each row starts again with the page
    // holding it; otherwise a "false" row could fail because of the row before.
    ASSERT_TRUE(shell_.webview("page-tab-1")->focus().ok());
    EXPECT_EQ(choose(id).size(), 1u) << id;
    // The UI's webview has the same label as its window, "main".
    EXPECT_EQ(shell_.webview_record("main")->has_focus(), ui_takes_keys) << id;
    EXPECT_EQ(shell_.webview_record("page-tab-1")->has_focus(), !ui_takes_keys) << id;
  }
}

TEST_F(MenuTest, ChoosingAPositionStoresItChecksItAndTellsTheWindow) {
  EXPECT_EQ(choose("tab-position-top"),
            (std::vector<EmittedEvent>{{"main", "browser://tab-position-menu",
                                        R"({"position":"top","windowLabel":"main"})"}}));
  EXPECT_EQ(positions_.position_for("main"), "top");
  // Exactly one id in the list also shows that the former mark, "tab-position-left", has been
  // taken off.
  EXPECT_EQ(checked_positions(), std::vector<std::string>{"tab-position-top"});
}

TEST_F(MenuTest, TheUiReportsItsPositionThroughTheCommand) {
  using shell::testing::CallOutcome;
  // Names must match in lower case. The refused call leaves the window at "left", the value for a
  // window that has reported nothing yet.
  EXPECT_EQ(shell_.call("main", "sync_tab_position_menu", R"({"position":"Left"})"),
            (CallOutcome{false, "Unsupported tab position"}));
  EXPECT_EQ(positions_.position_for("main"), "left");

  // A window in the background only stores its position ...
  EXPECT_EQ(shell_.call("browser-window-2", "sync_tab_position_menu", R"({"position":"right"})"),
            (CallOutcome{true, "null"}));
  EXPECT_EQ(positions_.position_for("browser-window-2"), "right");
  EXPECT_EQ(checked_positions(), std::vector<std::string>{"tab-position-left"});

  // ... the focused one also moves the marks.
  EXPECT_EQ(shell_.call("main", "sync_tab_position_menu", R"({"position":"bottom"})"),
            (CallOutcome{true, "null"}));
  EXPECT_EQ(checked_positions(), std::vector<std::string>{"tab-position-bottom"});

  // With the key missing, the error comes from reading the arguments and names the command and the
  // key, unlike the "Unsupported tab position" given for a bad value.
  EXPECT_EQ(shell_.call("main", "sync_tab_position_menu", "{}"),
            (CallOutcome{false,
                         "invalid args `position` for command `sync_tab_position_menu`: command "
                         "sync_tab_position_menu missing required key position"}));
}

TEST_F(MenuTest, OnlyTheTrustedUiMayReportAPosition) {
  // Called directly instead of over IPC, so the refusal is the command's own and doesn't depend on
  // the capability table. "Main" is refused as well: labels are compared with their case.
  for (std::string caller : {"page-tab-1", "address-suggestions-main", "wdio-host", "Main"}) {
    EXPECT_EQ(sync_tab_position_menu(caller, shell_, positions_, "top").message(),
              "Tab position can only be changed from the trusted browser UI");
  }
  // A label counts as a browser window by its prefix alone, so even "browser-window-" with nothing
  // after it is accepted.
  EXPECT_TRUE(sync_tab_position_menu("browser-window-", shell_, positions_, "top").ok());
}

TEST_F(MenuTest, RebuildFillsBothMenusFromTheDatabase) {
  with_connection([](database::Connection& connection) {
    // The table starts empty, so the visits get the ids 1 to 12 in step with the value passed
    // last.
    for (int i = 1; i <= 12; ++i) {
      const std::string n = std::to_string(i);
      ASSERT_TRUE(database::insert_history_visit(connection, "https://" + n + ".test/", "Page " + n, i).ok());
    }
    ASSERT_TRUE(database::replace_bookmark_tree(connection, folder_with_one_bookmark()).ok());
  });
  ASSERT_TRUE(rebuild_bookmark_history_menus(shell_, state_).ok());
  // The folder takes one entry of its own; the bookmark "b" lies inside it, a level deeper than
  // item_ids() looks.
  EXPECT_EQ(item_ids(kBookmarksMenuId), (std::vector<std::string>{
                                            "bookmark-folder-f", "---", "import-bookmarks", "export-bookmarks"}));
  // Newest first and ten at most: of the visits 1 to 12, those from 12 down to 3 are shown, and 2
  // and 1 drop out.
  EXPECT_EQ(item_ids(kHistoryMenuId),
            (std::vector<std::string>{"history-show-all", "clear-history", "---", "history-open-12",
                                      "history-open-11", "history-open-10", "history-open-9",
                                      "history-open-8", "history-open-7", "history-open-6",
                                      "history-open-5", "history-open-4", "history-open-3"}));
}

TEST_F(MenuTest, RebuildWithoutADatabaseChangesNothing) {
  ASSERT_TRUE(rebuild_bookmark_history_menus(shell_, state_).ok());
  const std::vector<std::string> before = item_ids(kHistoryMenuId);
  // Empties the held connection but leaves the lock usable. The guard is a temporary that ends
  // with this statement, so the rebuild below can take the lock again.
  state_.database->lock().value()->reset();
  EXPECT_EQ(rebuild_bookmark_history_menus(shell_, state_).message(), "Browser database is unavailable");
  EXPECT_EQ(item_ids(kHistoryMenuId), before);
}

TEST_F(MenuTest, RebuildLeavesABarWithoutTheTwoMenusAlone) {
  const std::vector<MenuItem> bar = {
      {.kind = MenuItem::Kind::kSubmenu, .id = "history-menu", .text = "History"},
      {.kind = MenuItem::Kind::kItem, .id = "bookmarks-menu", .text = "Not a submenu"},
  };
  ASSERT_TRUE(shell_.set_menu_bar(bar).ok());
  // Finding nothing to fill isn't an error: the rebuild reports success, and the bar must still
  // equal the one set above in full.
  EXPECT_TRUE(rebuild_bookmark_history_menus(shell_, state_).ok());
  EXPECT_EQ(shell_.menu_bar(), bar);
}

TEST_F(MenuTest, BookmarkAndHistoryItemsOpenTheirStoredUrl) {
  with_connection([](database::Connection& connection) {
    // The first row gets the id 1, whatever the 5 passed here; "history-open-1" refers to that id.
    ASSERT_TRUE(database::insert_history_visit(connection, "https://visited.test/", "V", 5).ok());
    ASSERT_TRUE(database::replace_bookmark_tree(connection, folder_with_one_bookmark()).ok());
  });
  const std::vector<EmittedEvent> opens_visit = {
      {"main", "browser://open-url-from-menu", R"("https://visited.test/")"}};
  const std::vector<EmittedEvent> opens_bookmark = {
      {"main", "browser://open-url-from-menu", R"("https://b.test/")"}};
  struct Case {
    std::string id;
    std::vector<EmittedEvent> events;
  };
  // The menus are not rebuilt before these choices, so the URL has to come from the database at
  // the time of the choice, not from the bar. The number after "history-open-" may have a sign, so
  // "+1" finds visit 1, but trailing letters or a value beyond 64 bits open nothing.
  const Case cases[] = {
      {"bookmark-open-b", opens_bookmark},
      {"bookmark-open-f", {}},     // a folder
      {"bookmark-open-gone", {}},  // no such bookmark
      {"history-open-1", opens_visit},
      {"history-open-+1", opens_visit},
      {"history-open-2", {}},  // no such visit
      {"history-open-+", {}},
      {"history-open--", {}},
      {"history-open-1x", {}},
      {"history-open-99999999999999999999", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(choose(c.id), c.events) << c.id;

  // A visit deleted since the menu was built does nothing.
  with_connection([](database::Connection& connection) {
    ASSERT_TRUE(database::clear_history_visits(connection).ok());
  });
  EXPECT_EQ(choose("history-open-1"), std::vector<EmittedEvent>{});
}

TEST_F(MenuTest, ChangesOfBookmarksAndHistoryRefillTheMenus) {
  using shell::testing::CallOutcome;
  const std::string tree =
      R"({"bookmarks":[{"type":"bookmark","id":"n1","title":"News & <Views>","url":"https://n.test/"}]})";
  const std::vector<std::string> bookmarks_changed = {std::string(kBookmarksMenuId)};
  const std::vector<std::string> history_changed = {std::string(kHistoryMenuId)};
  shell_.clear_menu_changes();
  ASSERT_EQ(shell_.call("main", "save_bookmarks", tree), (CallOutcome{true, "null"}));
  EXPECT_EQ(item_ids(kBookmarksMenuId),
            (std::vector<std::string>{"bookmark-open-n1", "---", "import-bookmarks", "export-bookmarks"}));
  // The title arrives as it was saved: "&" and the angle brackets are neither escaped nor dropped.
  EXPECT_EQ(top_menu(kBookmarksMenuId).children[0].text, "News & <Views>");
  EXPECT_EQ(shell_.menu_changes(), bookmarks_changed);

  // Each change refills its own menu only, and only when it shows: a
  // history change leaves the Bookmarks menu as it is even when the stored
  // tree has changed behind it.
  with_connection([](database::Connection& connection) {
    // Writing straight to the database goes round the command that refills the menu, so the store
    // now holds folder "f" while the menu still shows "n1". The steps below depend on this
    // difference.
    ASSERT_TRUE(database::replace_bookmark_tree(connection, folder_with_one_bookmark()).ok());
  });
  shell_.clear_menu_changes();
  browser::record_history_visit(shell_, state_, "https://v.test/", "Visited");
  // The refill is not looked for until settle() has run, as record_history_visit is not asked for
  // any result here.
  shell_.settle();
  EXPECT_EQ(item_ids(kHistoryMenuId),
            (std::vector<std::string>{"history-show-all", "clear-history", "---", "history-open-1"}));
  EXPECT_EQ(shell_.menu_changes(), history_changed);
  shell_.clear_menu_changes();
  // The visit already has this title, so the menu would look the same and must not be written
  // again.
  browser::update_history_title(shell_, state_, "https://v.test/", "Visited");
  shell_.settle();
  EXPECT_TRUE(shell_.menu_changes().empty());
  browser::update_history_title(shell_, state_, "https://v.test/", "Retitled");
  shell_.settle();
  EXPECT_EQ(shell_.menu_changes(), history_changed);
  EXPECT_EQ(item_ids(kBookmarksMenuId)[0], "bookmark-open-n1");
  shell_.clear_menu_changes();
  // This save replaces folder "f" in the store with "n1", but the menu has shown "n1" all along.
  // The stored tree changes and the visible menu doesn't, hence no refill.
  ASSERT_EQ(shell_.call("main", "save_bookmarks", tree), (CallOutcome{true, "null"}));
  EXPECT_TRUE(shell_.menu_changes().empty());

  ASSERT_EQ(shell_.call("main", "clear_history"), (CallOutcome{true, "null"}));
  // With no visits left, the separator goes too, so the menu doesn't end in a bare line.
  EXPECT_EQ(item_ids(kHistoryMenuId), (std::vector<std::string>{"history-show-all", "clear-history"}));
  EXPECT_EQ(shell_.menu_changes(), history_changed);
}

TEST(HistoryVisitId, ReadsSignedDecimalNumbersWithinRange) {
  struct Case {
    std::string text;
    std::optional<std::int64_t> id;
  };
  // One sign at most, then ASCII digits to the end, with leading zeros allowed and blanks refused.
  // The lowest value needs care: its digits, 9223372036854775808, are one more than the positive
  // range holds, so the same digits are valid after "-" and out of range without it.
  const Case cases[] = {
      {"0", 0},
      {"42", 42},
      {"+42", 42},
      {"-42", -42},
      {"007", 7},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", std::nullopt},
      {"-9223372036854775809", std::nullopt},
      {"", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"+-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"1x", std::nullopt},
      {"\xd9\xa1", std::nullopt},  // ARABIC-INDIC DIGIT ONE
  };
  for (const Case& c : cases) EXPECT_EQ(parse_history_visit_id(c.text), c.id) << c.text;
}

}  // namespace
}  // namespace zelo::menu

// The tab commands through the real IPC path (capability check, dispatcher,
// argument reading): their answers, sentences, events in order, the session
// file and the webviews they leave.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "commands/tabs/move_tab.h"
#include "commands/tabs/tab_lifecycle.h"
#include "commands/tabs/tab_order.h"
#include "records/browser_tab_json.h"
#include "records/session_json.h"
#include "tabs_browser.h"

namespace zelo::testing {
namespace {

// Picks the ids out by text search, in snapshot order, without parsing the JSON. The key is six
// characters long, so an id starts at at + 6 and ends before the next quote. In {"id":"tab-2" the
// key is at 1, the id starts at 7 and the closing quote is at 12, which gives a length of 12 - 1 -
// 6 = 5.
std::vector<std::string> snapshot_ids(const std::string& body) {
  std::vector<std::string> ids;
  // Searching on from at + 1 moves past the key just found; starting at the same position would
  // find it again without end.
  for (std::size_t at = body.find("\"id\":\""); at != std::string::npos; at = body.find("\"id\":\"", at + 1)) {
    ids.push_back(body.substr(at + 6, body.find('"', at + 6) - at - 6));
  }
  return ids;
}

// Expects a snapshot that holds the key, as the search result is not checked; most callers first
// assert that the command succeeded. An empty result means that the window has no active tab.
std::string active_id(const std::string& body) {
  const std::string key = "\"activeTabId\":\"";
  const auto at = body.find(key);
  return body.substr(at + key.size(), body.find('"', at + key.size()) - at - key.size());
}

// Reads the session text back through the real parser. Text that cannot be parsed yields an empty
// session, so a check that expects entries also proves the text was readable.
records::PersistedSession saved(TabsBrowser& browser) {
  auto session = records::read_persisted_session(browser.saved_text());
  return session ? *session : records::PersistedSession{};
}

// Calls the functions directly, because the IPC layer would stop some of these callers earlier
// with an answer of its own. No tab exists, yet closing tab-1 gives the caller's sentence and not
// the one for a missing tab, so the caller is checked before the tab is looked up.
TEST(CallerChecks, OnlyTheTrustedBrowserUiMayChangeTabs) {
  TabsBrowser browser;
  const browser::BrowserState& state = browser.state;
  auto& app = browser.shell;
  // Near misses of the accepted labels: another case, an added digit, a missing dash, then a
  // page's label and no label.
  for (const std::string& caller : std::vector<std::string>{"browser-window", "Main", "page-tab-1", "main2", ""}) {
    SCOPED_TRACE(caller);
    EXPECT_EQ(commands::create_tab(app, caller, state, false).message(),
              "Tabs can only be created from the trusted browser UI");
    EXPECT_EQ(commands::close_tab(app, caller, state, "tab-1").message(),
              "Tabs can only be closed from the trusted browser UI");
    EXPECT_EQ(commands::reopen_closed_tab(app, caller, state).message(),
              "Tabs can only be reopened from the trusted browser UI");
    EXPECT_EQ(commands::select_tab(app, caller, state, "tab-1").message(),
              "Tabs can only be selected from the trusted browser UI");
    EXPECT_EQ(commands::reorder_tabs(app, caller, state, {}).message(),
              "Tabs can only be reordered from the trusted browser UI");
    EXPECT_EQ(commands::cycle_tab(app, caller, state, false, std::nullopt).message(),
              "Tabs can only be cycled from the trusted browser UI");
    EXPECT_EQ(commands::move_tab_to_new_window(app, caller, state, "tab-1").message(),
              "Tabs can only be moved from a browser window");
  }
  EXPECT_TRUE(browser.shell.events().empty());
  EXPECT_TRUE(browser.tab_ids().empty());
  // The bare prefix with nothing after the dash does count as a browser window. The window has to
  // exist before a tab can be created in it.
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-"}).ok());
  EXPECT_TRUE(commands::create_tab(app, "browser-window-", state, false).ok());
  // The same kind of caller through IPC is turned away by the capability check, so the command's
  // sentence is not what it sees.
  EXPECT_EQ(browser.call("page-tab-1", "create_tab"), error("Command create_tab not allowed by ACL"));
}

// The split names tab-9, which does not exist; it ends all the same, because creating a tab clears
// the window's split without regard to its members.
TEST(CreateTab, AddsAnActiveBlankTabThenEndsTheSplit) {
  TabsBrowser browser;
  const auto first = browser.add_tab("https://a.test/", true);
  (**browser.state.tab_splits->lock())["main"] = {first, "tab-9"};
  auto answer = browser.call("main", "create_tab");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(snapshot_ids(answer.body), (std::vector<std::string>{first, "tab-2"}));
  EXPECT_EQ(active_id(answer.body), "tab-2");
  // Pins the whole record as JSON text, key order included. The record's url is empty although the
  // webview itself loads about:blank, as checked below.
  EXPECT_NE(answer.body.find(R"({"id":"tab-2","windowLabel":"main","url":"","title":"New Tab","loading":false,)"
                             R"("canGoBack":false,"canGoForward":false,"active":true,"private":false,"zoom":1.0})"),
            std::string::npos)
      << answer.body;
  // The tab list is announced first, the end of the split second, so the payload of the last event
  // is the split's null.
  EXPECT_EQ(browser.event_log(), (std::vector<std::string>{"browser://tabs-changed -> main",
                                                           "browser://split-changed -> main"}));
  EXPECT_EQ(browser.shell.events().back().payload_json, "null");
  EXPECT_TRUE((*browser.state.tab_splits->lock())->empty());
  auto page = browser.page("tab-2");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->url(), "about:blank");
  // The keyboard stays with the UI that asked: it types into its address field.
  EXPECT_FALSE(page->has_focus());
  EXPECT_FALSE(page->is_private());
  // A blank tab is parked until it shows a page; the first tab leaves the screen.
  EXPECT_EQ(page->bounds().x, 20000);
  EXPECT_EQ(browser.page(first)->bounds().x, 20000);
  // The blank tab is saved along with the loaded one.
  EXPECT_EQ(saved(browser).tabs.size(), 2u);
}

// The flag shows in three places: the answer, the webview and the session, from which the tab is
// missing.
TEST(CreateTab, APrivateTabIsPrivateAndStaysOutOfTheSession) {
  TabsBrowser browser;
  auto answer = browser.call("main", "create_tab", R"({"private":true})");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_NE(answer.body.find(R"("url":"","title":"New Tab")"), std::string::npos);
  EXPECT_NE(answer.body.find(R"("private":true)"), std::string::npos);
  EXPECT_TRUE(browser.page("tab-1")->is_private());
  EXPECT_TRUE(saved(browser).tabs.empty());
  // A window without a split still hears that it has none, after the tabs.
  EXPECT_EQ(browser.event_log(), (std::vector<std::string>{"browser://tabs-changed -> main",
                                                           "browser://split-changed -> main"}));
  // An explicit null counts as not given and makes an ordinary tab, while a string in place of a
  // boolean is refused when the arguments are read.
  EXPECT_EQ(browser.call("main", "create_tab", R"({"private":null})").ok, true);
  EXPECT_FALSE(browser.page("tab-2")->is_private());
  EXPECT_EQ(browser.call("main", "create_tab", R"({"private":"yes"})").ok, false);
}

// close_tab finds tabs through the list, so a webview without a record could not be closed by its
// id. After the failure the window must therefore have no child webview left.
TEST(CreateTab, AWebviewWhoseTabCannotBeRecordedIsClosedAgain) {
  TabsBrowser browser;
  poison(browser.state.tabs);
  EXPECT_EQ(browser.call("main", "create_tab"), error("Browser state is unavailable"));
  EXPECT_TRUE(browser.shell.window("main")->child_webviews().empty());
}

// Each block breaks one lock, and together they show the order of the steps. Failing on the filter
// settings leaves no record, so they are read before the tab is recorded; failing on the splits
// leaves one, so the split is ended afterwards.
TEST(CreateTab, FailuresOfItsStepsGiveTheirSentences) {
  {
    TabsBrowser browser;
    poison(browser.state.view_bounds);
    EXPECT_EQ(browser.call("main", "create_tab"), error("Browser bounds are unavailable"));
  }
  {
    TabsBrowser browser;
    poison(browser.state.filter_settings);
    EXPECT_EQ(browser.call("main", "create_tab"), error("Filter settings are unavailable"));
    EXPECT_TRUE(browser.tab_ids().empty());
  }
  {
    TabsBrowser browser;
    poison(browser.state.tab_splits);
    EXPECT_EQ(browser.call("main", "create_tab"), error("Browser state is unavailable"));
    // Nothing is rolled back at this point: the caller gets an error although the tab exists.
    EXPECT_EQ(browser.tab_ids().size(), 1u);  // the record made before stays
  }
}

struct CloseCase {
  // Becomes part of the generated test name, where googletest accepts only letters, digits and
  // underscores and requires each name to be unique.
  const char* name;
  std::vector<bool> active;  // tab-1, tab-2, tab-3 of main
  const char* closing;
  // An empty string stands for no active tab, matching what active_id returns.
  const char* expected_active;
};

// The parameterised cases run as Cases/CloseTab. The plain TEST(CloseTab, ...) tests further down
// form a separate suite and do not use this class, so a filter of CloseTab.* misses the cases
// here.
class CloseTab : public ::testing::TestWithParam<CloseCase> {};

TEST_P(CloseTab, ChoosesTheNextActiveTab) {
  const CloseCase& c = GetParam();
  TabsBrowser browser;
  // Entry i of the vector becomes tab-(i + 1), and the URL is numbered to match.
  for (std::size_t i = 0; i < c.active.size(); ++i) {
    browser.add_tab("https://" + std::to_string(i + 1) + ".test/", c.active[i]);
  }
  auto answer = browser.call("main", "close_tab", std::string(R"({"tabId":")") + c.closing + "\"}");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(active_id(answer.body), c.expected_active);
  // The record is gone from the list and so is its webview, whose label is "page-" followed by the
  // tab id.
  EXPECT_EQ(browser.shell.webview(std::string("page-") + c.closing), nullptr);
}

// A closed active tab hands over to the one that slides into its place: closing tab-2 at index 1
// leaves tab-3 there. Closing tab-3 at index 2 leaves nothing there, so the previous tab-2 takes
// over. Closing an inactive tab changes no selection, and a window without an active tab does not
// gain one.
INSTANTIATE_TEST_SUITE_P(
    Cases, CloseTab,
    ::testing::Values(CloseCase{"MiddleActiveGivesTheNext", {false, true, false}, "tab-2", "tab-3"},
                      CloseCase{"LastActiveGivesThePrevious", {false, false, true}, "tab-3", "tab-2"},
                      CloseCase{"FirstActiveGivesTheNext", {true, false, false}, "tab-1", "tab-2"},
                      CloseCase{"InactiveLeavesTheActive", {false, true, false}, "tab-3", "tab-2"},
                      CloseCase{"NoneActiveStaysNone", {false, false, false}, "tab-1", ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The window has no split, so the tab list event is the only one; create_tab, by contrast, sends
// its split event regardless.
TEST(CloseTab, TheClosedTabGoesToTheRecentlyClosedListAndTheSession) {
  TabsBrowser browser;
  browser.add_tab("https://a.test/", false);
  browser.add_tab("https://b.test/", true);
  auto answer = browser.call("main", "close_tab", R"({"tabId":"tab-2"})");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://tabs-changed -> main"});
  auto session = saved(browser);
  ASSERT_EQ(session.recently_closed.size(), 1u);
  EXPECT_EQ(session.recently_closed[0].url, "https://b.test/");
  // The entry keeps the id the tab had while open; reopening assigns a new one.
  EXPECT_EQ(session.recently_closed[0].id, "tab-2");
  ASSERT_EQ(session.tabs.size(), 1u);
  // tab-1 has become active and so moved to the place of the visible page.
  EXPECT_EQ(browser.page("tab-1")->bounds().x, 220);
}

// Closes pages 0 to 20, which is 21 entries for 20 places. The newest goes to the front, so page
// 20 is first, page 1 is last and page 0 has dropped out. The private tab closed afterwards must
// not move any of them.
TEST(CloseTab, KeepsTheTwentyNewestAndNeverAPrivateTab) {
  TabsBrowser browser;
  // Stays open throughout. Without it each close would empty the window and bring a blank
  // replacement tab with it.
  browser.add_tab("https://keep.test/", true);
  for (int i = 0; i < 21; ++i) {
    const auto id = browser.add_tab("https://" + std::to_string(i) + ".test/", false);
    ASSERT_TRUE(browser.call("main", "close_tab", "{\"tabId\":\"" + id + "\"}").ok);
  }
  const auto secret = browser.add_tab("https://secret.test/", false, "main", true);
  ASSERT_TRUE(browser.call("main", "close_tab", "{\"tabId\":\"" + secret + "\"}").ok);
  auto closed = **browser.state.recently_closed->lock();
  ASSERT_EQ(closed.size(), 20u);
  EXPECT_EQ(closed.front().url, "https://20.test/");
  EXPECT_EQ(closed.back().url, "https://1.test/");
}

// The closed tab is private and its replacement is not, so privacy is not carried over. The events
// are the two that create_tab sends, split event included, although there was no split here.
TEST(CloseTab, TheLastTabOfAWindowIsReplacedByABlankOne) {
  TabsBrowser browser;
  const auto only = browser.add_tab("https://a.test/", true, "main", true);
  auto answer = browser.call("main", "close_tab", "{\"tabId\":\"" + only + "\"}");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(snapshot_ids(answer.body), std::vector<std::string>{"tab-2"});
  EXPECT_NE(answer.body.find(R"("url":"","title":"New Tab")"), std::string::npos);
  EXPECT_NE(answer.body.find(R"("private":false)"), std::string::npos);
  EXPECT_EQ(browser.event_log(), (std::vector<std::string>{"browser://tabs-changed -> main",
                                                           "browser://split-changed -> main"}));
}

// The split holds a and b. Closing c leaves it in place without a split event; closing b ends it.
TEST(CloseTab, EndsTheSplitThatHeldTheTabOnly) {
  TabsBrowser browser;
  const auto a = browser.add_tab("https://a.test/", true);
  const auto b = browser.add_tab("https://b.test/", false);
  const auto c = browser.add_tab("https://c.test/", false);
  (**browser.state.tab_splits->lock())["main"] = {a, b};
  ASSERT_TRUE(browser.call("main", "close_tab", "{\"tabId\":\"" + c + "\"}").ok);
  EXPECT_EQ((*browser.state.tab_splits->lock())->size(), 1u);
  EXPECT_EQ(browser.shell.events_named("browser://split-changed").size(), 0u);
  ASSERT_TRUE(browser.call("main", "close_tab", "{\"tabId\":\"" + b + "\"}").ok);
  EXPECT_TRUE((*browser.state.tab_splits->lock())->empty());
  // The first entry belongs to closing c, the other two to closing b. Here the split event comes
  // before the tab list event, the reverse of create_tab.
  EXPECT_EQ(browser.event_log(), (std::vector<std::string>{"browser://tabs-changed -> main",
                                                           "browser://split-changed -> main",
                                                           "browser://tabs-changed -> main"}));
}

// A tab that belongs to another window gets the same sentence as one that does not exist, and
// neither its record nor its webview is touched.
TEST(CloseTab, AnotherWindowsTabOrAnUnknownOneNoLongerExists) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-5"}).ok());
  const auto theirs = browser.add_tab("https://a.test/", true, "browser-window-5");
  for (const std::string& id : {theirs, std::string("tab-404")}) {
    EXPECT_EQ(browser.call("main", "close_tab", "{\"tabId\":\"" + id + "\"}"),
              error("That tab no longer exists"));
  }
  EXPECT_EQ(browser.tab_ids(), std::vector<std::string>{theirs});
  EXPECT_NE(browser.shell.webview("page-" + theirs), nullptr);
  EXPECT_TRUE(browser.shell.events().empty());
  // A missing argument is refused while the arguments are read, with a message that names both the
  // key and the command.
  EXPECT_EQ(browser.call("main", "close_tab", "{}"),
            error("invalid args `tabId` for command `close_tab`: command close_tab missing required key tabId"));
}

// The recently closed list has to be available before anything is taken away. If the tab went
// first, this failure would lose it without an entry to reopen it from.
TEST(CloseTab, APoisonedRecentlyClosedListChangesNothing) {
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  poison(browser.state.recently_closed);
  EXPECT_EQ(browser.call("main", "close_tab", "{\"tabId\":\"" + id + "\"}"),
            error("Browser state is unavailable"));
  EXPECT_EQ(browser.tab_ids(), std::vector<std::string>{id});
  EXPECT_NE(browser.shell.webview("page-" + id), nullptr);
}

// Entries are id, url, title and zoom, newest first. tab-42 comes back as tab-2 with its address,
// title and zoom, because the id is taken from the running counter and not from the entry.
TEST(ReopenClosedTab, BringsBackTheNewestEntryUnderANewId) {
  TabsBrowser browser;
  browser.add_tab("https://a.test/", true);
  {
    // The lock is held only inside these braces, as the command needs the same list.
    auto closed = browser.state.recently_closed->lock();
    **closed = {{"tab-42", "https://c.test/page", "Sea", 2.0},
                {"tab-41", "https://b.test/", "Bee", 1.5},
                {"tab-40", "https://older.test/", "Older", 1.0}};
  }
  auto answer = browser.call("main", "reopen_closed_tab");
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(snapshot_ids(answer.body), (std::vector<std::string>{"tab-1", "tab-2"}));
  EXPECT_EQ(active_id(answer.body), "tab-2");
  auto tab = browser.tab("tab-2");
  EXPECT_EQ(tab.url, "https://c.test/page");
  EXPECT_EQ(tab.title, "Sea");
  EXPECT_EQ(tab.zoom, 2.0);
  EXPECT_FALSE(tab.is_private);
  // The zoom has to reach the webview as well as the record.
  EXPECT_EQ(browser.page("tab-2")->zoom(), 2.0);
  EXPECT_EQ(browser.page("tab-2")->url(), "https://c.test/page");
  EXPECT_EQ(browser.page("tab-2")->bounds().x, 220);
  // A reopened page shows at once and takes the keyboard.
  EXPECT_TRUE(browser.page("tab-2")->has_focus());
  // Only the front entry was used up; tab-41 is now the next to be reopened.
  auto closed = **browser.state.recently_closed->lock();
  ASSERT_EQ(closed.size(), 2u);
  EXPECT_EQ(closed.front().id, "tab-41");
  // Unlike create_tab, reopening sends no split event here.
  EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://tabs-changed -> main"});
  EXPECT_EQ(saved(browser).recently_closed.size(), 2u);
}

// An empty address is passed to the webview as about:blank, but the record keeps the empty string,
// the same pairing that create_tab makes.
TEST(ReopenClosedTab, AnEmptyUrlLoadsABlankPageAndKeepsTheRecordBlank) {
  TabsBrowser browser;
  (*browser.state.recently_closed->lock())->push_back({"tab-3", "", "New Tab", 1.0});
  ASSERT_TRUE(browser.call("main", "reopen_closed_tab").ok);
  EXPECT_EQ(browser.page("tab-1")->url(), "about:blank");
  EXPECT_EQ(browser.tab("tab-1").url, "");
}

// The bad entry is removed although the command fails. If it stayed at the front, each further
// attempt would meet it again and the good entry behind it could not be reached.
TEST(ReopenClosedTab, AnEntryThatCannotOpenIsDroppedSoTheNextOneCan) {
  TabsBrowser browser;
  {
    auto closed = browser.state.recently_closed->lock();
    **closed = {{"tab-8", "javascript:alert(1)", "Bad", 1.0}, {"tab-7", "https://good.test/", "Good", 1.0}};
  }
  EXPECT_EQ(browser.call("main", "reopen_closed_tab"),
            error("Only HTTP(S) URLs without embedded credentials are allowed"));
  EXPECT_EQ((*browser.state.recently_closed->lock())->size(), 1u);
  EXPECT_TRUE(browser.tab_ids().empty());
  ASSERT_TRUE(browser.call("main", "reopen_closed_tab").ok);
  // The tab is tab-1, so the refused attempt used up no number.
  EXPECT_EQ(browser.tab("tab-1").url, "https://good.test/");
  EXPECT_EQ(browser.call("main", "reopen_closed_tab"), error("There are no recently closed tabs"));
}

// Covers the gap between reading the entry and removing it. The command must remove the entry by
// what it read, not simply whatever is at the front.
TEST(ReopenClosedTab, RemovesTheEntryItReadAndNoOther) {
  // No tab is added first, because the loop below takes a counter of 0 to mean that the task has
  // not numbered its tab yet.
  TabsBrowser browser;
  (*browser.state.recently_closed->lock())->push_back({"tab-5", "https://five.test/", "Five", 1.0});
  // Another command takes the entry while the tab opens: the task sees its
  // own entry gone and leaves the newer one in place.
  auto pending = browser.shell.invoke("main", "reopen_closed_tab", "{}");
  // The task has read its entry once it numbers the tab; it then waits for
  // the main thread, which this test holds.
  while (browser.state.next_id->load() == 0) std::this_thread::yield();
  {
    // Swaps the list's content while the task is under way. The braces release the lock before the
    // wait; the task needs it to finish.
    auto closed = browser.state.recently_closed->lock();
    (*closed)->clear();
    (*closed)->push_back({"tab-6", "https://six.test/", "Six", 1.0});
  }
  // Waiting lets the main thread work go ahead, so the command completes only after the swap.
  auto answer = browser.shell.wait(pending);
  ASSERT_TRUE(answer.ok) << answer.body;
  auto closed = **browser.state.recently_closed->lock();
  // Removing the front entry blindly would have left the list empty.
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0].id, "tab-6");
}

// Only main changes its selection, yet both windows receive the tab list event, the other window
// first.
TEST(SelectTab, ActivatesOneTabOfTheCallingWindow) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-9"}).ok());
  const auto a = browser.add_tab("https://a.test/", true);
  const auto b = browser.add_tab("https://b.test/", false);
  const auto other = browser.add_tab("https://o.test/", true, "browser-window-9");
  auto answer = browser.call("main", "select_tab", "{\"tabId\":\"" + b + "\"}");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(active_id(answer.body), b);
  EXPECT_EQ(browser.page(b)->bounds().x, 220);
  EXPECT_EQ(browser.page(a)->bounds().x, 20000);
  EXPECT_EQ(browser.event_log(), (std::vector<std::string>{"browser://tabs-changed -> browser-window-9",
                                                           "browser://tabs-changed -> main"}));
  // Selecting the active tab again still tells the UI and saves.
  browser.shell.clear_events();
  // Nothing changes with this call, and still the same two events go out.
  EXPECT_TRUE(browser.call("main", "select_tab", "{\"tabId\":\"" + b + "\"}").ok);
  EXPECT_EQ(browser.shell.events().size(), 2u);
  // Another window's tab, or none: the window is left without an active tab.
  for (const std::string& id : {other, std::string("tab-404")}) {
    answer = browser.call("main", "select_tab", "{\"tabId\":\"" + id + "\"}");
    ASSERT_TRUE(answer.ok);
    // An id that matches no tab of the calling window is not an error: the call succeeds and
    // clears the window's selection.
    EXPECT_EQ(active_id(answer.body), "");
  }
  // The named tab belongs to browser-window-9 and keeps its own active flag. With nothing active
  // in main, it is also the one the session records as active.
  EXPECT_TRUE(browser.tab(other).active);
  EXPECT_EQ(saved(browser).active_tab_id, other);
}

// All windows share one list, here a1, b1, a2, a3. main owns slots 0, 2 and 3, and the order a3,
// a1, a2 is laid into them, giving a3, b1, a1, a2. b1 does not move.
TEST(ReorderTabs, TakesTheOrderWithinTheWindowsOwnSlots) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-9"}).ok());
  const auto a1 = browser.add_tab("https://a1.test/", true);
  const auto b1 = browser.add_tab("https://b1.test/", true, "browser-window-9");
  const auto a2 = browser.add_tab("https://a2.test/", false);
  const auto a3 = browser.add_tab("https://a3.test/", false);
  auto answer = browser.call("main", "reorder_tabs", "{\"tabIds\":[\"" + a3 + "\",\"" + a1 + "\",\"" + a2 + "\"]}");
  ASSERT_TRUE(answer.ok);
  EXPECT_EQ(snapshot_ids(answer.body), (std::vector<std::string>{a3, a1, a2}));
  EXPECT_EQ(browser.tab_ids(), (std::vector<std::string>{a3, b1, a1, a2}));
  EXPECT_EQ(saved(browser).tabs[0].id, a3);
  // One event for each of the two windows.
  EXPECT_EQ(browser.shell.events_named("browser://tabs-changed").size(), 2u);
}

// The orders fail in different ways: {a1, a1} has the right length but repeats a tab, {a1, a2, a2}
// is too long, {a1, b1} names a foreign tab, and {a2} and the empty order leave tabs out. So
// neither a count nor a membership check would be enough by itself.
TEST(ReorderTabs, AnOrderThatDoesNotNameEachTabOnceIsRefused) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-9"}).ok());
  const auto a1 = browser.add_tab("https://a1.test/", true);
  const auto a2 = browser.add_tab("https://a2.test/", false);
  const auto b1 = browser.add_tab("https://b1.test/", true, "browser-window-9");
  for (const std::vector<std::string>& order : std::vector<std::vector<std::string>>{
           {a1, a1}, {a1, a2, a2}, {a1, a2, "tab-404"}, {a1, b1}, {a2}, {}}) {
    std::string payload = "{\"tabIds\":[";
    // The comma goes in front of each id but the first, so an empty order yields a valid empty
    // array.
    for (std::size_t i = 0; i < order.size(); ++i) payload += (i ? ",\"" : "\"") + order[i] + "\"";
    payload += "]}";
    EXPECT_EQ(browser.call("main", "reorder_tabs", payload),
              error("The new tab order does not match the open tabs"))
        << payload;
  }
  EXPECT_EQ(browser.tab_ids(), (std::vector<std::string>{a1, a2, b1}));
  EXPECT_TRUE(browser.shell.events().empty());
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-10"}).ok());
  // For a window without tabs the empty order does match, and it is accepted.
  EXPECT_TRUE(browser.call("browser-window-10", "reorder_tabs", R"({"tabIds":[]})").ok);
}

// One row of the cycling table: the tabs to create, the direction, an optional strip order and the
// tab that must end up active.
struct CycleCase {
  const char* name;
  std::vector<bool> active;  // tabs A, B, C = tab-1, tab-2, tab-3
  bool backwards;
  // A nullptr leaves the key out of the payload, while the text "null" sends an explicit null;
  // both must mean the window's own order.
  const char* ordered;  // JSON of orderedTabIds, or nullptr
  // Empty when there is nothing to activate.
  const char* expected;
};

class CycleTab : public ::testing::TestWithParam<CycleCase> {};

// Cycling only moves the selection, so the number of tabs is compared as well.
TEST_P(CycleTab, ActivatesTheNeighbourInStripOrder) {
  const CycleCase& c = GetParam();
  TabsBrowser browser;
  for (std::size_t i = 0; i < c.active.size(); ++i) {
    browser.add_tab("https://" + std::to_string(i) + ".test/", c.active[i]);
  }
  std::string payload = std::string("{\"backwards\":") + (c.backwards ? "true" : "false");
  // Appended as raw JSON, so a row can also send null or ids that the window does not have.
  if (c.ordered != nullptr) payload += std::string(",\"orderedTabIds\":") + c.ordered;
  payload += "}";
  auto answer = browser.call("main", "cycle_tab", payload);
  ASSERT_TRUE(answer.ok) << answer.body;
  EXPECT_EQ(active_id(answer.body), c.expected);
  EXPECT_EQ(browser.tab_ids().size(), c.active.size());
}

// With no active tab, counting starts from the first: forward gives tab-2, backwards wraps to
// tab-3. A given order is completed with the tabs it omits, so ["tab-3","tab-1"] is read as 3, 1,
// 2, and tab-1 is followed by tab-2. In the row with tab-9 and a repeated tab-3 the order shrinks
// to 3, 2, then 1, and tab-3 is followed by tab-2.
INSTANTIATE_TEST_SUITE_P(
    Cases, CycleTab,
    ::testing::Values(
        CycleCase{"ForwardFromTheLastWrapsToTheFirst", {false, false, true}, false, nullptr, "tab-1"},
        CycleCase{"BackwardsFromTheFirstWrapsToTheLast", {true, false, false}, true, nullptr, "tab-3"},
        CycleCase{"OneTabStaysActive", {true}, false, nullptr, "tab-1"},
        CycleCase{"NoneActiveForwardTakesTheSecond", {false, false, false}, false, nullptr, "tab-2"},
        CycleCase{"NoneActiveBackwardsTakesTheLast", {false, false, false}, true, nullptr, "tab-3"},
        CycleCase{"AGivenPartialOrderComesFirst", {true, false, false}, false, R"(["tab-3","tab-1"])", "tab-2"},
        CycleCase{"ForeignAndRepeatedIdsAreSkipped", {false, false, true}, false,
                  R"(["tab-3","tab-9","tab-3","tab-2"])", "tab-2"},
        CycleCase{"NullOrderIsTheWindowsOrder", {true, false, false}, false, "null", "tab-2"},
        CycleCase{"NoTabsChangesNothing", {}, false, nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// The new tab takes the visible place and the old one is parked, so the layout runs after the
// selection has changed. The saved session must name the new tab as well.
TEST(CycleTab, TellsTheUiSavesAndLaysOut) {
  TabsBrowser browser;
  const auto a = browser.add_tab("https://a.test/", true);
  const auto b = browser.add_tab("https://b.test/", false);
  ASSERT_TRUE(browser.call("main", "cycle_tab", R"({"backwards":false})").ok);
  EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://tabs-changed -> main"});
  EXPECT_EQ(browser.page(b)->bounds().x, 220);
  EXPECT_EQ(browser.page(a)->bounds().x, 20000);
  EXPECT_EQ(saved(browser).active_tab_id, b);
}

// The payloads are well formed, so each command gets as far as the list. With a readable list
// close_tab would report a missing tab and select_tab would succeed; the common sentence shows
// that the lock decides first.
TEST(TabCommands, APoisonedTabListGivesItsSentence) {
  TabsBrowser browser;
  poison(browser.state.tabs);
  for (const auto& [command, payload] : std::vector<std::pair<std::string, std::string>>{
           {"close_tab", R"({"tabId":"tab-1"})"},
           {"select_tab", R"({"tabId":"tab-1"})"},
           {"reorder_tabs", R"({"tabIds":[]})"},
           {"cycle_tab", R"({"backwards":true})"},
           {"get_browser_state", "{}"},
           {"move_tab_to_new_window", R"({"tabId":"tab-1"})"}}) {
    EXPECT_EQ(browser.call("main", command, payload), error("Browser state is unavailable")) << command;
  }
}

}  // namespace
}  // namespace zelo::testing

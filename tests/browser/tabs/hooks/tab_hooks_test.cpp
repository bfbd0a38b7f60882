// The hooks of tab webviews, driven as the engine would drive them: which
// navigations may start, loads, titles, requests for a new window; what
// reaches the tab record, the UI, the session file and the history.

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "browser_state/database/startup.h"
#include "browser/history/history_service.h"
#include "browser/tabs/hooks/tab_hooks.h"
#include "records/session_json.h"
#include "tabs_browser.h"

namespace zelo::testing {
namespace {

using shell::LoadPhase;

// A browser whose history goes to a real database in its folder.
struct HistoryBrowser : TabsBrowser {
  HistoryBrowser() {
    auto opened = database::open_store_at_startup(folder.path());
    if (!opened) throw std::runtime_error(opened.message());
    **state.database->lock() = std::move(opened->connection);
  }

  // (url, title) of every visit, newest first, once the queued writes ran.
  std::vector<std::pair<std::string, std::string>> visits() {
    shell.settle();
    std::vector<std::pair<std::string, std::string>> found;
    auto listed = browser::load_history(state);
    if (!listed) return found;
    for (const auto& entry : *listed) found.emplace_back(entry.url, entry.title);
    return found;
  }

  std::string saved_session() {
    shell.settle();
    return testing_support::read_file(session_file());
  }
};

// Standard error while it lives.
class CapturedErrors {
 public:
  CapturedErrors() : previous_(std::cerr.rdbuf(text_.rdbuf())) {}
  ~CapturedErrors() { std::cerr.rdbuf(previous_); }
  std::string text() const { return text_.str(); }

 private:
  std::ostringstream text_;
  std::streambuf* previous_;
};

TEST(NavigationHook, OnlyHttpAndHttpsMayLoad) {
  struct Case {
    const char* url;
    bool allowed;
  };
  for (const Case& c : std::vector<Case>{{"http://a.test/", true},
                                         {"https://a.test/x?y#z", true},
                                         {"about:blank", false},
                                         {"data:text/html,<p>x</p>", false},
                                         {"file:///etc/passwd", false},
                                         {"javascript:alert(1)", false},
                                         {"mailto:someone@a.test", false},
                                         {"blob:https://a.test/1234", false},
                                         {"zelo://app/index.html", false},
                                         {"httpx://a.test/", false},
                                         {"", false}}) {
    EXPECT_EQ(browser::check_tab_navigation(c.url), c.allowed) << c.url;
  }
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  EXPECT_FALSE(browser.page(id)->deliver_navigation("data:text/html,x"));
  EXPECT_TRUE(browser.page(id)->deliver_navigation("https://b.test/"));
}

TEST(PageLoadHook, AnHttpLoadUpdatesTheTabTheUiTheSessionAndTheHistory) {
  HistoryBrowser browser;
  const auto id = browser.add_tab("", true);
  auto page = browser.page(id);

  page->deliver_page_load("https://a.test/one", LoadPhase::kStarted);
  EXPECT_TRUE(browser.tab(id).loading);
  EXPECT_EQ(browser.tab(id).url, "https://a.test/one");
  EXPECT_EQ(browser.event_log(), std::vector<std::string>{"browser://tabs-changed -> main"});
  EXPECT_TRUE(browser.visits().empty());

  page->deliver_page_load("https://a.test/one", LoadPhase::kFinished);
  auto tab = browser.tab(id);
  EXPECT_FALSE(tab.loading);
  EXPECT_EQ(tab.history, std::vector<std::string>{"https://a.test/one"});
  EXPECT_EQ(browser.shell.events_named("browser://tabs-changed").size(), 2u);
  EXPECT_NE(browser.shell.events_named("browser://tabs-changed").back().payload_json.find(R"("url":"https://a.test/one","title":"New Tab","loading":false)"),
            std::string::npos);
  EXPECT_EQ(browser.visits(), (std::vector<std::pair<std::string, std::string>>{{"https://a.test/one", "New Tab"}}));
  EXPECT_NE(browser.saved_session().find("https://a.test/one"), std::string::npos);

  // The flag script runs in the page after every finished load.
  auto scripts = page->evaluated_scripts();
  ASSERT_FALSE(scripts.empty());
  EXPECT_EQ(scripts.back().source, "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = false;");

  page->deliver_page_load("https://a.test/two", LoadPhase::kStarted);
  page->deliver_page_load("https://a.test/two", LoadPhase::kFinished);
  tab = browser.tab(id);
  EXPECT_EQ(tab.history, (std::vector<std::string>{"https://a.test/one", "https://a.test/two"}));
  EXPECT_TRUE(tab.can_go_back);
  EXPECT_FALSE(tab.can_go_forward);
  page->deliver_page_load("https://a.test/one", LoadPhase::kFinished);
  tab = browser.tab(id);
  EXPECT_EQ(tab.history_index, 0u);
  EXPECT_TRUE(tab.can_go_forward);
}

TEST(PageLoadHook, OtherSchemesOnlyClearTheLoadingFlag) {
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  (*browser.state.tabs->lock())->back().loading = true;
  browser.page(id)->deliver_page_load("about:blank", LoadPhase::kStarted);
  auto tab = browser.tab(id);
  EXPECT_FALSE(tab.loading);
  EXPECT_EQ(tab.url, "https://a.test/");
  EXPECT_EQ(tab.history, std::vector<std::string>{"https://a.test/"});
  EXPECT_EQ(browser.shell.events_named("browser://tabs-changed").size(), 1u);
}

TEST(PageLoadHook, AWebviewWhoseTabIsGoneOnlyGetsTheFlagScript) {
  TabsBrowser browser;
  browser.state.custom_context_menu_enabled->store(true);
  const auto id = browser.add_tab("https://a.test/", true);
  (*browser.state.tabs->lock())->clear();
  browser.page(id)->deliver_page_load("https://a.test/", LoadPhase::kFinished);
  browser.page(id)->deliver_title("Gone");
  EXPECT_TRUE(browser.shell.events().empty());
  auto scripts = browser.page(id)->evaluated_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].source, "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = true;");
  browser.shell.settle();
  EXPECT_EQ(testing_support::read_file(browser.session_file()), "");
}

TEST(PageLoadHook, APoisonedTabListChangesNothing) {
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  poison(browser.state.tabs);
  browser.page(id)->deliver_page_load("https://a.test/", LoadPhase::kStarted);
  browser.page(id)->deliver_title("T");
  EXPECT_TRUE(browser.shell.events().empty());
}

TEST(TitleHook, ABlankTitleShowsNewTabWhileTheHistoryGetsItAsSent) {
  HistoryBrowser browser;
  const auto id = browser.add_tab("", true);
  auto page = browser.page(id);
  page->deliver_page_load("https://a.test/", LoadPhase::kFinished);
  page->deliver_title("Page A");
  EXPECT_EQ(browser.tab(id).title, "Page A");
  EXPECT_EQ(browser.visits().front().second, "Page A");
  page->deliver_title(" \t\u3000 ");
  EXPECT_EQ(browser.tab(id).title, "New Tab");
  EXPECT_EQ(browser.visits().front().second, " \t\u3000 ");
  EXPECT_EQ(browser.shell.events_named("browser://tabs-changed").size(), 3u);
}

TEST(TitleHook, AHugeTitleIsKeptAndTheSessionStaysReadable) {
  HistoryBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  const std::string huge(1024 * 1024, 'x');
  browser.page(id)->deliver_page_load("https://a.test/", LoadPhase::kFinished);
  browser.page(id)->deliver_title(huge);
  EXPECT_EQ(browser.tab(id).title.size(), huge.size());
  auto restored = records::read_persisted_session(browser.saved_session());
  ASSERT_TRUE(restored.ok());
  ASSERT_EQ(restored->tabs.size(), 1u);
  EXPECT_EQ(restored->tabs[0].url, "https://a.test/");
}

TEST(Hooks, APrivateTabUpdatesItsRecordButNeverTheHistoryOrTheSessionFile) {
  HistoryBrowser browser;
  browser.add_tab("https://kept.test/", false);
  const auto id = browser.add_tab("", true, "main", true);
  auto page = browser.page(id);
  page->deliver_page_load("https://secret.test/", LoadPhase::kStarted);
  page->deliver_page_load("https://secret.test/", LoadPhase::kFinished);
  page->deliver_title("Secret");
  EXPECT_EQ(browser.tab(id).url, "https://secret.test/");
  EXPECT_EQ(browser.tab(id).title, "Secret");
  EXPECT_EQ(browser.shell.events_named("browser://tabs-changed").size(), 3u);
  EXPECT_TRUE(browser.visits().empty());
  const std::string saved = browser.saved_session();
  EXPECT_NE(saved.find("kept.test"), std::string::npos);
  EXPECT_EQ(saved.find("secret"), std::string::npos);
  EXPECT_EQ(saved.find("Secret"), std::string::npos);
}

TEST(Hooks, CredentialsInAPageUrlAreNeverStored) {
  HistoryBrowser browser;
  const auto id = browser.add_tab("", true);
  auto page = browser.page(id);
  page->deliver_page_load("https://user:pass@a.test/in", LoadPhase::kFinished);
  page->deliver_title("Inside");
  EXPECT_EQ(browser.tab(id).url, "https://user:pass@a.test/in");
  EXPECT_EQ(browser.visits(), (std::vector<std::pair<std::string, std::string>>{{"https://a.test/in", "Inside"}}));
  const std::string saved = browser.saved_session();
  EXPECT_NE(saved.find("https://a.test/in"), std::string::npos);
  EXPECT_EQ(saved.find("pass"), std::string::npos);
}

TEST(Hooks, ABurstOfPageChangesEndsInOneSaveOfTheLatestState) {
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  for (int i = 0; i < 500; ++i) browser.page(id)->deliver_title("Title " + std::to_string(i));
  EXPECT_TRUE(browser.state.session_save_scheduled->load());
  browser.shell.settle();
  EXPECT_FALSE(browser.state.session_save_scheduled->load());
  EXPECT_NE(testing_support::read_file(browser.session_file()).find("\"title\": \"Title 499\""),
            std::string::npos);
}

TEST(NewWindowHook, OpensAForegroundTabInTheSourceWindowWithItsPrivacy) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-3"}).ok());
  browser.add_tab("https://a.test/", true);
  const auto source = browser.add_tab("https://b.test/", true, "browser-window-3", true);
  (**browser.state.tab_splits->lock())["browser-window-3"] = {source, "tab-x"};
  browser.shell.clear_events();

  browser.page(source)->deliver_new_window("https://popup.test/");
  browser.shell.settle();
  const auto ids = browser.tab_ids();
  ASSERT_EQ(ids.size(), 3u);
  const auto opened = browser.tab(ids.back());
  EXPECT_EQ(opened.window_label, "browser-window-3");
  EXPECT_EQ(opened.url, "https://popup.test/");
  EXPECT_EQ(opened.history, std::vector<std::string>{"https://popup.test/"});
  EXPECT_TRUE(opened.active);
  EXPECT_TRUE(opened.is_private);
  EXPECT_FALSE(browser.tab(source).active);
  EXPECT_TRUE(browser.page(opened.id)->is_private());
  EXPECT_EQ(browser.page(opened.id)->bounds(), (shell::LogicalRect{220, 64, 980, 736}));
  EXPECT_TRUE((*browser.state.tab_splits->lock())->empty());
  EXPECT_EQ(browser.event_log(),
            (std::vector<std::string>{"browser://tabs-changed -> browser-window-3",
                                      "browser://tabs-changed -> main",
                                      "browser://split-changed -> browser-window-3"}));
  EXPECT_EQ(browser.shell.events().back().payload_json, "null");
}

TEST(NewWindowHook, FailuresAreWrittenToStandardErrorAndOpenNothing) {
  struct Case {
    const char* name;
    const char* url;
    bool remove_source;
    const char* line;
  };
  for (const Case& c : std::vector<Case>{
           {"source gone", "https://a.test/", true,
            "could not route the requested link to a new browser tab: The source tab no longer exists\n"},
           {"credentials", "https://user@a.test/", false,
            "could not route the requested link to a new browser tab: Only HTTP(S) URLs without "
            "embedded credentials are allowed\n"},
           {"javascript", "javascript:alert(1)", false,
            "could not route the requested link to a new browser tab: Only HTTP(S) URLs without "
            "embedded credentials are allowed\n"},
       }) {
    SCOPED_TRACE(c.name);
    TabsBrowser browser;
    const auto id = browser.add_tab("https://b.test/", true);
    if (c.remove_source) (*browser.state.tabs->lock())->clear();
    CapturedErrors errors;
    browser.page(id)->deliver_new_window(c.url);
    EXPECT_EQ(errors.text(), c.line);
    EXPECT_EQ(browser.shell.window("main")->child_webviews().size(), 1u);
    EXPECT_TRUE(browser.shell.events().empty());
  }
}

}  // namespace
}  // namespace zelo::testing

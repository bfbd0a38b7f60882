#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "browser_state/database/favicon_store.h"
#include "browser/favicons/favicon_rules.h"
#include "browser/favicons/tab_favicon.h"
#include "browser_state/tabs/list/tab_records.h"
#include "commands/all_commands.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "local_http_server.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::browser {
namespace {

using shell::testing::CallOutcome;
using testing_support::LocalHttpServer;

std::optional<std::string> serve_icons(const std::string& path) {
  if (path == "/favicon.ico") {
    return LocalHttpServer::response("200 OK", "Content-Type: image/x-icon\r\n", "ICON");
  }
  return LocalHttpServer::response("404 Not Found", "", "");
}

// The window "main" with the tab "tab-1" on a page of the local server and
// the private tab "tab-2"; "browser-window-2" with "tab-3". Each page
// answers the favicon script with whatever the test puts in `icons`.
class TabFaviconTest : public testing::Test {
 protected:
  TabFaviconTest() {
    auto opened = database::open_browser_database(dir_ / "browser.sqlite");
    EXPECT_TRUE(opened.ok());
    **state_.database->lock() = std::move(opened).value();
    auto dispatcher = std::make_shared<dispatch::Dispatcher>(
        shell_, state_, menu::TabPositionMenuState{},
        std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
    shell_.set_ipc_handler(
        dispatch::make_ipc_handler(shell_, capabilities::CapabilityTable::built_in(), dispatcher));
    add_tab("main", "tab-1", false);
    add_tab("main", "tab-2", true);
    add_tab("browser-window-2", "tab-3", false);
    shell_.pump();
    shell_.clear_events();
  }

  void add_tab(const std::string& window, const std::string& id, bool is_private) {
    if (!shell_.window(window)) {
      EXPECT_TRUE(shell_.create_window({.label = window, .title = "Zelo"}).ok());
    }
    shell::WebviewSettings page;
    page.label = "page-" + id;
    page.url = page_url();
    page.private_mode = is_private;
    EXPECT_TRUE(shell_.window(window)->create_child_webview(page).ok());
    shell_.webview_record(page.label)->set_script_responder(
        [this, id](const std::string& source, shell::ScriptWorld world) -> Result<std::string> {
          EXPECT_EQ(source, favicon_script());
          EXPECT_EQ(world, shell::ScriptWorld::kIsolated);
          auto found = icons.find(id);
          return found != icons.end() ? found->second : Result<std::string>(Error("no icon set"));
        });
    (*state_.tabs->lock())->push_back(new_window_tab(id, page_url(), false, is_private, window));
  }

  std::string page_url() const { return server_.origin() + "/page.html"; }

  CallOutcome favicon(const std::string& caller, const std::string& tab_id) {
    return shell_.call(caller, "get_tab_favicon", R"({"tabId":")" + tab_id + R"("})");
  }

  std::optional<database::StoredFavicon> stored(const std::string& page) {
    auto held = state_.database->lock();
    return *database::favicon_for_page(***held, page);
  }

  std::vector<std::string> event_names() {
    std::vector<std::string> names;
    for (const auto& event : shell_.events()) names.push_back(event.event);
    return names;
  }

  static std::string json(const std::string& text) { return "\"" + text + "\""; }

  testing_support::TempDir dir_{"zelo-favicon"};
  LocalHttpServer server_{serve_icons};
  shell::testing::InMemoryShell shell_;
  BrowserState state_ = BrowserState::create();
  std::map<std::string, Result<std::string>> icons;
};

TEST_F(TabFaviconTest, OnlyTheTrustedUiOfTheTabsWindowMayAsk) {
  icons.insert_or_assign("tab-1", Result<std::string>(json(server_.origin() + "/favicon.ico")));
  struct Case {
    std::string caller;
    std::string tab;
    std::string error;
  };
  const Case cases[] = {
      {"wdio-host", "tab-1", "Favicons are only available to the trusted browser UI"},
      {"page-tab-1", "tab-1", "Favicons are only available to the trusted browser UI"},
      {"browser-window-", "tab-1", "That tab does not belong to this browser window"},
      {"browser-window-2", "tab-1", "That tab does not belong to this browser window"},
      {"main", "tab-9", "That tab does not belong to this browser window"},
  };
  for (const Case& c : cases) {
    std::optional<Result<std::string>> answer;
    get_tab_favicon(shell_, state_, c.caller, c.tab, [&](Result<std::string> a) { answer = std::move(a); });
    ASSERT_TRUE(answer) << c.caller;
    EXPECT_EQ(answer->message(), c.error) << c.caller;
  }
  EXPECT_EQ(stored(page_url()), std::nullopt);
}

TEST_F(TabFaviconTest, AnIconOfThePagesOriginIsDownloadedStoredAndThenServedFromTheStore) {
  const std::string icon = server_.origin() + "/favicon.ico";
  const std::string image = "data:image/x-icon;base64,SUNPTg==";
  icons.insert_or_assign("tab-1", Result<std::string>(json(icon)));
  // The answer is the image itself, which the UI's security policy lets it show.
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json(image)}));
  EXPECT_EQ(stored(page_url()),
            (database::StoredFavicon{icon, "data:image/x-icon;base64,SUNPTg==", "image/x-icon"}));
  // History before bookmarks, to every browser window.
  std::vector<std::string> names = event_names();
  ASSERT_FALSE(names.empty());
  EXPECT_EQ(names.front(), "browser://history-changed");
  EXPECT_EQ(names.back(), "browser://bookmarks-changed");

  shell_.clear_events();
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json(image)}));
  EXPECT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(event_names(), std::vector<std::string>{});
}

TEST_F(TabFaviconTest, IconsThatCannotBeDownloadedLeaveARowWithoutImage) {
  struct Case {
    std::string icon;
  };
  const Case cases[] = {
      {"http://elsewhere.test/favicon.ico"},        // another host
      {server_.origin() + "/missing.ico"},          // 404
      {"data:text/plain,hello"},                    // not an image
  };
  for (const Case& c : cases) {
    icons.insert_or_assign("tab-1", Result<std::string>(json(c.icon)));
    shell_.clear_events();
    EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json("")})) << c.icon;
    EXPECT_EQ(stored(page_url()), (database::StoredFavicon{c.icon, std::nullopt, std::nullopt})) << c.icon;
    EXPECT_EQ(event_names(), std::vector<std::string>{}) << c.icon;
  }
}

TEST_F(TabFaviconTest, AnInlineImageIsStoredAsItIs) {
  const std::string icon = "data:image/svg+xml,<svg/>";
  icons.insert_or_assign("tab-1", Result<std::string>(json(icon)));
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json(icon)}));
  EXPECT_EQ(stored(page_url()), (database::StoredFavicon{icon, icon, "image/svg+xml"}));
  // From the store the second time, the same image.
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json(icon)}));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(TabFaviconTest, ANewIconThatFailsDropsTheOldImage) {
  icons.insert_or_assign("tab-1", Result<std::string>(json(server_.origin() + "/favicon.ico")));
  ASSERT_TRUE(favicon("main", "tab-1").ok);
  icons.insert_or_assign("tab-1", Result<std::string>(json(server_.origin() + "/missing.ico")));
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json("")}));
  EXPECT_EQ(stored(page_url())->data_url, std::nullopt);
}

TEST_F(TabFaviconTest, NoUserNameOrPasswordIsStored) {
  const std::string with_credentials =
      "http://user:secret@127.0.0.1:" + std::to_string(server_.port()) + "/page.html";
  (*state_.tabs->lock())->front().url = with_credentials;
  const std::string icon = "http://user:secret@127.0.0.1:" + std::to_string(server_.port()) + "/favicon.ico";
  icons.insert_or_assign("tab-1", Result<std::string>(json(icon)));
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, json("")}));
  EXPECT_EQ(stored(with_credentials), std::nullopt);
  EXPECT_EQ(stored(page_url()),
            (database::StoredFavicon{server_.origin() + "/favicon.ico", std::nullopt, std::nullopt}));
  EXPECT_TRUE(server_.requests().empty());
}

TEST_F(TabFaviconTest, APrivateTabDownloadsAndKeepsNothing) {
  // A private tab's record gets its URL once it navigated.
  for (auto& tab : **state_.tabs->lock()) {
    if (tab.id == "tab-2") tab.url = page_url();
  }
  const std::string inline_icon = "data:image/svg+xml,<svg/>";
  const struct {
    std::string icon;
    std::string answer;
  } cases[] = {
      {server_.origin() + "/favicon.ico", ""},
      {inline_icon, inline_icon},
  };
  for (const auto& c : cases) {
    icons.insert_or_assign("tab-2", Result<std::string>(json(c.icon)));
    EXPECT_EQ(favicon("main", "tab-2"), (CallOutcome{true, json(c.answer)})) << c.icon;
  }
  EXPECT_EQ(stored(page_url()), std::nullopt);
  EXPECT_TRUE(server_.requests().empty());
  EXPECT_EQ(event_names(), std::vector<std::string>{});
}

TEST_F(TabFaviconTest, WhatThePageAnswersDecidesTheAnswer) {
  icons.insert_or_assign("tab-1", Result<std::string>(std::string("\"\"")));
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{true, "\"\""}));
  EXPECT_EQ(stored(page_url()), std::nullopt);

  icons.insert_or_assign("tab-1", Result<std::string>(std::string("null")));
  EXPECT_EQ(favicon("main", "tab-1"),
            (CallOutcome{false, "invalid type: null, expected a string at line 1 column 4"}));
  icons.insert_or_assign("tab-1", Result<std::string>(Error("The webview was closed")));
  EXPECT_EQ(favicon("main", "tab-1"), (CallOutcome{false, "The webview was closed"}));
  EXPECT_EQ(stored(page_url()), std::nullopt);
}

TEST_F(TabFaviconTest, APageThatNeverAnswersHoldsNoThreadAndBlocksNothingElse) {
  shell_.webview_record("page-tab-1")->set_script_responder(nullptr);
  shell::testing::PendingCall waiting =
      shell_.invoke("main", "get_tab_favicon", R"({"tabId":"tab-1"})");
  shell_.settle();
  EXPECT_FALSE(waiting.answered());
  EXPECT_TRUE(shell_.tasks().idle());

  icons.insert_or_assign("tab-3", Result<std::string>(std::string("\"\"")));
  EXPECT_EQ(favicon("browser-window-2", "tab-3"), (CallOutcome{true, "\"\""}));
  EXPECT_FALSE(waiting.answered());

  shell_.webview_record("page-tab-1")->answer_next_script(std::string("\"\""));
  EXPECT_EQ(shell_.wait(waiting), (CallOutcome{true, "\"\""}));
}

}  // namespace
}  // namespace zelo::browser

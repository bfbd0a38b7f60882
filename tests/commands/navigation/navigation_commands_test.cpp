// Back, forward, reload, stop and navigate through the real IPC and command
// table on the in-memory shell: what each does to the tab record, which
// events go out, whether the session file is written, and which engine call
// the tab's webview gets.

#include "commands/navigation/navigation_commands.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "json/writer.h"
#include "tab_fixture.h"

namespace zelo::testing {
namespace {

using Calls = std::vector<std::string>;

// main: tab-1 (active) and tab-2; browser-window-2: tab-3.
struct NavigationFixture : TabFixture {
  NavigationFixture() {
    put_tab("tab-1", "main", "https://a.test/", true);
    put_tab("tab-2", "main", "https://b.test/");
    put_tab("tab-3", "browser-window-2", "https://c.test/", true);
  }

  // Gives tab-1 a back/forward list and puts it at `index`.
  void set_history(std::vector<std::string> list, std::size_t index) {
    change_tab("tab-1", [&](records::BrowserTab& tab) {
      tab.history = list;
      tab.history_index = index;
      tab.url = list.empty() ? std::string() : list[index];
      tab.can_go_back = index > 0;
      tab.can_go_forward = index + 1 < list.size();
    });
  }
};

const std::vector<std::string> kFive = {"https://a.test/0", "https://a.test/1", "https://a.test/2",
                                        "https://a.test/3", "https://a.test/4"};

struct StepCase {
  const char* what;
  const char* command;
  std::vector<std::string> history;
  std::size_t index;
  std::size_t new_index;
  bool can_go_back;
  bool can_go_forward;
  Calls engine;  // the engine call when a step was made
};

TEST(NavigationSteps, BackAndForwardStepTheTabsOwnListAndAlwaysReportAndSave) {
  const StepCase cases[] = {
      {"back at the first entry", "go_back", kFive, 0, 0, false, true, {}},
      {"back with an empty list", "go_back", {}, 0, 0, false, false, {}},
      {"back from the middle", "go_back", kFive, 2, 1, true, true, {"go_back"}},
      {"back to the first entry", "go_back", kFive, 1, 0, false, true, {"go_back"}},
      {"forward at the last entry", "go_forward", kFive, 4, 4, true, false, {}},
      {"forward with an empty list", "go_forward", {}, 0, 0, false, false, {}},
      {"forward to the last entry", "go_forward", kFive, 3, 4, true, false, {"go_forward"}},
      {"forward from the first entry", "go_forward", kFive, 0, 1, true, true, {"go_forward"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    NavigationFixture browser;
    browser.set_history(c.history, c.index);
    EXPECT_EQ(browser.call("main", c.command, R"({"tabId":"tab-1"})"), ok("null"));

    const records::BrowserTab tab = browser.tab("tab-1");
    const std::string url = c.history.empty() ? "" : c.history[c.new_index];
    EXPECT_EQ(tab.history, c.history);
    EXPECT_EQ(tab.history_index, c.new_index);
    EXPECT_EQ(tab.url, url);
    EXPECT_EQ(tab.can_go_back, c.can_go_back);
    EXPECT_EQ(tab.can_go_forward, c.can_go_forward);
    EXPECT_EQ(browser.engine_calls("tab-1"), c.engine);
    EXPECT_EQ(browser.event_log(), kTabsChangedEverywhere);
    const std::string main_payload = browser.shell.events_named("browser://tabs-changed").back().payload_json;
    EXPECT_NE(main_payload.find(R"("url":")" + url + R"(","title")"), std::string::npos) << main_payload;
    auto saved = browser.saved_session();
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->tabs.at(0).url, url);
  }
}

TEST(StopLoading, StopsTheEngineClearsLoadingAndReportsEvenWhenNothingLoads) {
  for (bool loading : {true, false}) {
    SCOPED_TRACE(loading ? "loading" : "not loading");
    NavigationFixture browser;
    browser.change_tab("tab-1", [&](records::BrowserTab& tab) { tab.loading = loading; });
    const records::BrowserTab before = browser.tab("tab-1");
    EXPECT_EQ(browser.call("main", "stop_loading", R"({"tabId":"tab-1"})"), ok("null"));
    records::BrowserTab expected = before;
    expected.loading = false;
    EXPECT_EQ(browser.tab("tab-1"), expected);
    EXPECT_EQ(browser.engine_calls("tab-1"), Calls{"stop_loading"});
    EXPECT_EQ(browser.event_log(), kTabsChangedEverywhere);
    EXPECT_TRUE(browser.saved_session().has_value());
  }
}

TEST(Reload, ReloadsTheEngineAndLeavesEverythingElseAlone) {
  NavigationFixture browser;
  browser.change_tab("tab-1", [](records::BrowserTab& tab) { tab.loading = true; });
  const records::BrowserTab before = browser.tab("tab-1");
  EXPECT_EQ(browser.call("main", "reload", R"({"tabId":"tab-1"})"), ok("null"));
  EXPECT_EQ(browser.tab("tab-1"), before);
  EXPECT_EQ(browser.engine_calls("tab-1"), Calls{"reload"});
  EXPECT_TRUE(browser.event_log().empty());
  EXPECT_FALSE(browser.saved_session().has_value());
}

struct NavigateCase {
  const char* text;
  bool ok;
  const char* expected;  // the URL loaded, or the sentence
};

TEST(Navigate, LoadsOnlyHttpAddressesAndReportsBeforeTheEngineIsAsked) {
  const NavigateCase cases[] = {
      {"shop.test", true, "https://shop.test/"},
      {"  https://a.test/path?q=1  ", true, "https://a.test/path?q=1"},
      {"localhost:8080/x", true, "http://localhost:8080/x"},
      {"", false, "Enter a web address or search term"},
      {" \t ", false, "Enter a web address or search term"},
      {"javascript:alert(1)", false, "Only HTTP(S) URLs without embedded credentials are allowed"},
      {"file:///etc/passwd", false, "Only HTTP(S) URLs without embedded credentials are allowed"},
      {"data:text/html,hi", false, "Only HTTP(S) URLs without embedded credentials are allowed"},
      {"https://ann:secret@a.test/", false, "Only HTTP(S) URLs without embedded credentials are allowed"},
      {"http://[::1", false, "Enter a valid web address or search term"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    NavigationFixture browser;
    browser.set_history({"https://a.test/0", "https://a.test/1"}, 1);
    const records::BrowserTab before = browser.tab("tab-1");
    std::string payload = R"({"tabId":"tab-1","url":)";
    json::append_string(payload, c.text);
    payload += "}";
    auto outcome = browser.call("main", "navigate", payload);

    if (!c.ok) {
      EXPECT_EQ(outcome, error(c.expected));
      EXPECT_EQ(browser.tab("tab-1"), before);
      EXPECT_TRUE(browser.engine_calls("tab-1").empty());
      EXPECT_TRUE(browser.event_log().empty());
      EXPECT_FALSE(browser.saved_session().has_value());
      continue;
    }
    EXPECT_EQ(outcome, ok("null"));
    records::BrowserTab expected = before;  // the back/forward list is the page-load hook's
    expected.url = c.expected;
    expected.loading = true;
    EXPECT_EQ(browser.tab("tab-1"), expected);
    EXPECT_EQ(browser.event_log(), kTabsChangedEverywhere);
    const std::string main_payload = browser.shell.events_named("browser://tabs-changed").back().payload_json;
    EXPECT_NE(main_payload.find(R"("url":")" + std::string(c.expected) +
                                R"(","title":"New Tab","loading":true,"canGoBack":true,"canGoForward":false)"),
              std::string::npos)
        << main_payload;
    EXPECT_EQ(browser.saved_session()->tabs.at(0).url, c.expected);
    EXPECT_EQ(browser.engine_calls("tab-1"), Calls{"navigate " + std::string(c.expected)});
  }
}

// Each command with the arguments it needs for tab `id`.
struct TabCommand {
  const char* name;
  std::function<std::string(const std::string& id)> payload;
};
const TabCommand kTabCommands[] = {
    {"go_back", [](const std::string& id) { return R"({"tabId":")" + id + R"("})"; }},
    {"go_forward", [](const std::string& id) { return R"({"tabId":")" + id + R"("})"; }},
    {"reload", [](const std::string& id) { return R"({"tabId":")" + id + R"("})"; }},
    {"stop_loading", [](const std::string& id) { return R"({"tabId":")" + id + R"("})"; }},
    {"navigate", [](const std::string& id) { return R"({"tabId":")" + id + R"(","url":"shop.test"})"; }},
};

TEST(NavigationTabs, OnlyTheCallingWindowsOwnTabsWithAWebviewCanBeMoved) {
  struct Case {
    const char* what;
    const char* tab_id;
    const char* sentence;
  } cases[] = {
      {"a tab id that names no tab", "tab-9", "That tab does not belong to this browser window"},
      {"another window's tab", "tab-3", "That tab does not belong to this browser window"},
      {"an id in another case", "TAB-1", "That tab does not belong to this browser window"},
      {"a tab without a webview", "tab-4", "Website view is unavailable"},
  };
  for (const auto& command : kTabCommands) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(command.name) + ": " + c.what);
      NavigationFixture browser;
      browser.put_tab("tab-4", "main", "https://d.test/", false, /*with_webview=*/false);
      const auto tabs_before = **browser.state.tabs->lock();
      EXPECT_EQ(browser.call("main", command.name, command.payload(c.tab_id)), error(c.sentence));
      EXPECT_EQ(**browser.state.tabs->lock(), tabs_before);
      EXPECT_TRUE(browser.engine_calls("tab-3").empty());
      EXPECT_TRUE(browser.event_log().empty());
      EXPECT_FALSE(browser.saved_session().has_value());
    }
  }
}

TEST(NavigationTabs, OnlyTheTrustedBrowserUiMayNavigate) {
  using Body = std::function<Result<void>(TabFixture&, std::string_view caller)>;
  const std::pair<const char*, Body> bodies[] = {
      {"go_back", [](TabFixture& b, std::string_view c) { return commands::go_back(b.shell, b.state, c, "tab-1"); }},
      {"go_forward",
       [](TabFixture& b, std::string_view c) { return commands::go_forward(b.shell, b.state, c, "tab-1"); }},
      {"reload", [](TabFixture& b, std::string_view c) { return commands::reload(b.shell, b.state, c, "tab-1"); }},
      {"stop_loading",
       [](TabFixture& b, std::string_view c) { return commands::stop_loading(b.shell, b.state, c, "tab-1"); }},
      {"navigate",
       [](TabFixture& b, std::string_view c) { return commands::navigate(b.shell, b.state, c, "tab-1", "x.test"); }},
  };
  for (const auto& [name, body] : bodies) {
    for (const char* caller : {"page-tab-1", "browser-window", "address-suggestions-main", "Main", ""}) {
      SCOPED_TRACE(std::string(name) + " from \"" + caller + "\"");
      NavigationFixture browser;
      browser.change_tab("tab-1", [](records::BrowserTab& tab) { tab.window_label = ""; });
      auto refused = body(browser, caller);
      ASSERT_FALSE(refused.ok());
      EXPECT_EQ(refused.message(), "Navigation is only available from the trusted browser UI");
      EXPECT_TRUE(browser.engine_calls("tab-1").empty());
      EXPECT_TRUE(browser.event_log().empty());
    }
  }
  // Through the IPC a page is refused before any body runs.
  NavigationFixture browser;
  EXPECT_EQ(browser.call("page-tab-1", "navigate", R"({"tabId":"tab-1","url":"x.test"})"),
            error("Command navigate not allowed by ACL"));
}

TEST(NavigationTabs, TheShortestBrowserWindowLabelIsTrusted) {
  NavigationFixture browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-"}).ok());
  browser.put_tab("tab-5", "browser-window-", "https://e.test/", true);
  EXPECT_EQ(browser.call("browser-window-", "navigate", R"({"tabId":"tab-5","url":"f.test"})"), ok("null"));
  EXPECT_EQ(browser.tab("tab-5").url, "https://f.test/");
  EXPECT_EQ(browser.engine_calls("tab-5"), Calls{"navigate https://f.test/"});
}

struct SaveCase {
  const char* command;
  std::function<void(NavigationFixture&)> setup;
  Calls engine;  // what the engine is asked when the save does not stop the command
};

const SaveCase kSaveCases[] = {
    {"go_back", [](NavigationFixture& browser) { browser.set_history(kFive, 2); }, {"go_back"}},
    {"stop_loading",
     [](NavigationFixture& browser) {
       browser.change_tab("tab-1", [](records::BrowserTab& tab) { tab.loading = true; });
     },
     {"stop_loading"}},
    {"navigate", [](NavigationFixture&) {}, {"navigate https://shop.test/"}},
};

std::string save_case_payload(const SaveCase& c) {
  return std::string(c.command) == "navigate" ? R"({"tabId":"tab-1","url":"shop.test"})"
                                              : R"({"tabId":"tab-1"})";
}

TEST(NavigationTabs, ASaveThatCannotTakeItsSnapshotIsTheAnswerAndWhatCameBeforeStays) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.command);
    NavigationFixture browser;
    c.setup(browser);
    const std::string sentence = browser.break_session_snapshots();
    EXPECT_EQ(browser.call("main", c.command, save_case_payload(c)), error(sentence));
    EXPECT_EQ(browser.event_log(), kTabsChangedEverywhere);
    const records::BrowserTab tab = browser.tab("tab-1");
    if (std::string(c.command) == "navigate") {
      // navigate stops there: the engine is not asked to load.
      EXPECT_EQ(tab.url, "https://shop.test/");
      EXPECT_TRUE(tab.loading);
      EXPECT_TRUE(browser.engine_calls("tab-1").empty());
    } else {
      EXPECT_EQ(browser.engine_calls("tab-1"), c.engine);
      EXPECT_FALSE(tab.loading);
    }
  }
}

TEST(NavigationTabs, AWriteThatFailsAfterTheAnswerGoesToStandardError) {
  for (const SaveCase& c : kSaveCases) {
    SCOPED_TRACE(c.command);
    NavigationFixture browser;
    c.setup(browser);
    const std::string line = browser.break_session_writes();
    const std::string errors = browser.write_errors_of(
        [&] { EXPECT_EQ(browser.call("main", c.command, save_case_payload(c)), ok("null")); });
    EXPECT_EQ(errors, line);
    EXPECT_EQ(browser.engine_calls("tab-1"), c.engine);
  }
}

TEST(NavigationTabs, AnUnusableTabListIsReported) {
  for (const auto& command : kTabCommands) {
    SCOPED_TRACE(command.name);
    NavigationFixture browser;
    poison(browser.state.tabs);
    EXPECT_EQ(browser.call("main", command.name, command.payload("tab-1")), error("Browser state is unavailable"));
    EXPECT_TRUE(browser.engine_calls("tab-1").empty());
  }
}

TEST(NavigationTabs, ArgumentsAreReadBeforeAnyBodyRuns) {
  NavigationFixture browser;
  EXPECT_EQ(browser.call("main", "go_back", "{}"),
            error("invalid args `tabId` for command `go_back`: command go_back missing required key tabId"));
  EXPECT_EQ(browser.call("main", "navigate", R"({"tabId":"tab-1"})"),
            error("invalid args `url` for command `navigate`: command navigate missing required key url"));
  auto wrong = browser.call("main", "reload", R"({"tabId":7})");
  EXPECT_FALSE(wrong.ok);
  EXPECT_TRUE(wrong.body.starts_with("invalid args `tabId` for command `reload`: ")) << wrong.body;
  EXPECT_TRUE(browser.engine_calls("tab-1").empty());
}

}  // namespace
}  // namespace zelo::testing

/*
 * Decides which webview may call which command, and checks that the decision holds on real calls.
 * Permissions name groups of commands, and capabilities grant those groups to webview labels and
 * origins; resolving the files gives a table that is asked with a label, a document URL and a
 * frame flag. The first tests question the built-in table, the next ones resolve small files and
 * try the matchers alone. The last two send calls through the fixture, where the table answers
 * before the command body runs.
 */
#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "config/capability_table.h"

namespace zelo::testing {
namespace {

using capabilities::CapabilityTable;
using capabilities::Caller;

// Both URLs are the application's own content and differ only in the query, so for the popup cases
// it is the label that narrows the grants.
constexpr const char* kApp = "zelo://app/index.html";
constexpr const char* kPopupPage = "zelo://app/index.html?page=address-suggestions&owner=main";

// One question to the table with its expected answer; label, url and top_frame make up the caller.
struct Decision {
  const char* label;
  const char* url;
  bool top_frame;
  const char* command;
  bool admitted;
};

TEST(CapabilityTable, AdmitsByLabelOriginAndFrame) {
  const auto& table = CapabilityTable::built_in();
  const Decision decisions[] = {
      // the browser UI of every browser window, on the application's own content
      {"main", kApp, true, "create_tab", true},
      {"browser-window-7", kApp, true, "create_tab", true},
      {"browser-window-7", kApp, true, "move_tab_to_new_window", true},
      {"main", kApp, true, "session_test_phase", true},
      {"main", kApp, true, "open_link_in_new_tab", true},
      {"main", kApp, true, "focus_browser_tab", true},
      {"main", kApp, true, "shell:dialog|open", true},
      {"main", kApp, true, "shell:window|set_title", true},
      // ... but never from another document or a sub-frame
      {"main", "https://evil.test/", true, "create_tab", false},
      {"main", "about:blank", true, "create_tab", false},
      {"main", kApp, false, "create_tab", false},
      {"main", "zelo://application/index.html", true, "create_tab", false},
      {"main", "zelo://app", true, "create_tab", false},
      // commands the UI is not granted
      {"main", kApp, true, "get_tab_folders", false},
      {"main", kApp, true, "open_link_in_tab_folder", false},
      {"main", kApp, true, "sync_page_url", false},
      {"main", kApp, true, "select_address_suggestion", false},
      {"main", kApp, true, "save_full_page_screenshot", false},
      {"main", kApp, true, "desktop_test_browser_ui", false},
      // labels are matched whole
      {"main2", kApp, true, "create_tab", false},
      {"mainx", kApp, true, "get_browser_state", false},
      {"Main", kApp, true, "get_browser_state", false},
      {"browser-window", kApp, true, "get_browser_state", false},
      // the address-suggestions popup
      {"address-suggestions-main", kPopupPage, true, "select_address_suggestion", true},
      {"address-suggestions-main", kPopupPage, true, "create_tab", false},
      {"address-suggestions-main", kPopupPage, true, "shell:dialog|open", false},
      {"address-suggestions-main", "https://a.test/", true, "select_address_suggestion", false},
      // website tabs, on http(s) pages only
      {"page-tab-1", "https://a.test/", true, "open_link_in_new_tab", true},
      {"page-tab-1", "https://a.test:8443/x?q#f", true, "open_link_in_new_window", true},
      {"page-tab-1", "http://127.0.0.1:4179/fixture.html", true, "sync_page_url", true},
      {"page-tab-1", "http://localhost:8080/", true, "get_tab_folders", true},
      {"page-tab-1", "https://a.test/", true, "open_link_in_tab_folder", true},
      {"page-tab-1", "https://a.test/", true, "focus_browser_tab", true},
      {"page-tab-1", "https://a.test/", true, "get_external_browsers", true},
      {"page-tab-1", "https://a.test/", true, "open_in_external_browser", true},
      {"page-tab-1", "about:blank", true, "open_link_in_new_tab", false},
      {"page-tab-1", "data:text/html,x", true, "open_link_in_new_tab", false},
      {"page-tab-1", "file:///etc/passwd", true, "open_link_in_new_tab", false},
      {"page-tab-1", kApp, true, "open_link_in_new_tab", false},
      {"page-tab-1", "", true, "open_link_in_new_tab", false},
      {"page-tab-1", "https://a.test/", false, "open_link_in_new_tab", false},
      {"page-tab-1", "https://a.test/", true, "create_tab", false},
      {"page-tab-1", "https://a.test/", true, "get_browser_state", false},
      {"page-tab-1", "https://a.test/", true, "select_address_suggestion", false},
      {"page-tab-1", "https://a.test/", true, "shell:dialog|open", false},
      // a webview no capability covers
      {"other", kApp, true, "create_tab", false},
  };
  for (const Decision& d : decisions) {
    EXPECT_EQ(table.admits(d.command, Caller{d.label, d.url, d.top_frame}), d.admitted)
        << d.label << " " << d.url << (d.top_frame ? "" : " (sub-frame) ") << " " << d.command;
  }
}

// Pins the size of the resolved table, so adding or removing a granted command means updating the
// total here.
TEST(CapabilityTable, GrantsEveryCommandOfTheManifestAsResolved) {
  const auto& table = CapabilityTable::built_in();
  // 54 UI commands, select_address_suggestion, three page-only commands, four shell functions.
  EXPECT_EQ(table.command_count(), 62u);
  ASSERT_NE(table.grants("open_link_in_new_tab"), nullptr);
  EXPECT_EQ(table.grants("open_link_in_new_tab")->size(), 4u);  // the UI, and three page origins
  // Three grants, one for each page origin and none for the UI, which is why the table above
  // refuses this command to main. create_tab is the reverse, with the single UI grant.
  EXPECT_EQ(table.grants("get_tab_folders")->size(), 3u);
  EXPECT_EQ(table.grants("create_tab")->size(), 1u);
  // A command nobody is granted has no entry at all, so the result is a null pointer and not an
  // empty list.
  EXPECT_EQ(table.grants("desktop_test_browser_ui"), nullptr);
  EXPECT_EQ(table.grants("save_full_page_screenshot"), nullptr);
  // Every command of the dispatcher but the screenshot is granted to someone.
  for (const auto& entry : dispatch::command_entries()) {
    // The comparison works in both directions: a new dispatcher command without a grant fails
    // here, and so does a grant for the screenshot command.
    EXPECT_EQ(table.grants(entry.name) != nullptr, entry.name != "save_full_page_screenshot") << entry.name;
  }
}

TEST(CapabilityTable, RefusesFilesThatDoNotResolve) {
  // The capability asks for permission b while the permission file defines only a. The error names
  // the file at fault and the unknown identifier.
  const EmbeddedFile unknown_permission[] = {
      {"permissions/p.json", R"({"permissions":[{"identifier":"a","commands":["x"]}]})"},
      {"capabilities/c.json",
       R"({"identifier":"c","webviews":["main"],"origins":["app"],"permissions":["b"]})"},
  };
  EXPECT_EQ(CapabilityTable::resolve(unknown_permission).message(),
            "capabilities/c.json: unknown permission b");
  // The permission exists this time, so the refusal can only come from the origin, which is
  // neither the word app nor a URL pattern.
  const EmbeddedFile bad_origin[] = {
      {"permissions/p.json", R"({"permissions":[{"identifier":"a","commands":["x"]}]})"},
      {"capabilities/c.json",
       R"({"identifier":"c","webviews":["main"],"origins":["everywhere"],"permissions":["a"]})"},
  };
  EXPECT_EQ(CapabilityTable::resolve(bad_origin).message(),
            "capabilities/c.json: everywhere is not an origin pattern");
  // Two permissions share the identifier a. Their command lists are empty, so it is the repeated
  // name and not a clash of commands that is refused.
  const EmbeddedFile twice[] = {
      {"permissions/p.json",
       R"({"permissions":[{"identifier":"a","commands":[]},{"identifier":"a","commands":[]}]})"},
  };
  EXPECT_FALSE(CapabilityTable::resolve(twice).ok());
}

TEST(CapabilityTable, GlobsAndOriginPatterns) {
  using capabilities::glob_matches;
  using capabilities::GrantOrigin;
  using capabilities::origin_matches;
  // A star may stand for no characters at all, but the fixed text around it is required, so the
  // label without the final hyphen does not match.
  EXPECT_TRUE(glob_matches("browser-window-*", "browser-window-"));
  EXPECT_TRUE(glob_matches("browser-window-*", "browser-window-12"));
  EXPECT_FALSE(glob_matches("browser-window-*", "browser-window"));
  // The second star has to run past the first possible stop and take "YYb" before the final c.
  // With a d added after it the match fails, because a pattern must cover the whole text.
  EXPECT_TRUE(glob_matches("a*b*c", "aXXbYYbc"));
  EXPECT_FALSE(glob_matches("a*b*c", "aXXbYYbcd"));
  EXPECT_TRUE(glob_matches("*", ""));

  // Scheme, host and port are each compared: port 4180, a missing port and https are refused one
  // by one, while the trailing star takes in any path such as /a/b?c.
  const GrantOrigin loopback{false, "http://127.0.0.1:4179/*"};
  EXPECT_TRUE(origin_matches(loopback, "http://127.0.0.1:4179/a/b?c"));
  EXPECT_FALSE(origin_matches(loopback, "http://127.0.0.1:4180/"));
  EXPECT_FALSE(origin_matches(loopback, "http://127.0.0.1/"));
  EXPECT_FALSE(origin_matches(loopback, "https://127.0.0.1:4179/"));
  // A star as the port also accepts a URL that names none, unlike the fixed port 4179 above. The
  // scheme stays fixed, so http is refused.
  const GrantOrigin https{false, "https://*:*/*"};
  EXPECT_TRUE(origin_matches(https, "https://a.test/"));    // absent port
  EXPECT_TRUE(origin_matches(https, "HTTPS://A.TEST:443/"));  // parsed: scheme and host lower-cased
  EXPECT_FALSE(origin_matches(https, "http://a.test/"));
  // Text that does not parse as a URL matches no pattern, even one made almost wholly of stars.
  EXPECT_FALSE(origin_matches(https, "not a url"));
}

TEST(CapabilityCheck, RefusalsReachTheCallerBeforeTheBody) {
  BrowserFixture browser;
  // Kept as a reference so that the document of this webview can be changed between calls.
  auto& page = *browser.shell.webview_record("page-tab-1");
  EXPECT_EQ(browser.call("page-tab-1", "create_tab"), error("Command create_tab not allowed by ACL"));
  // The dispatcher knows this command, but no one is granted it, so the caller sees the refusal
  // and not a result or an argument error.
  EXPECT_EQ(browser.call("page-tab-1", "save_full_page_screenshot", R"({"tabId":"tab-1"})"),
            error("Command save_full_page_screenshot not allowed by ACL"));
  EXPECT_EQ(browser.call("main", "desktop_test_browser_ui"),
            error("Command desktop_test_browser_ui not allowed by ACL"));
  // The table grants this one to main, so the call passes the check and fails only at the lookup
  // of the command. The different message shows that the check comes first.
  EXPECT_EQ(browser.call("main", "session_test_phase"), error("Command session_test_phase not found"));

  // The same webview, once it shows another document.
  page.set_document_url("about:blank");
  // The label has not changed and the command was granted on https pages; the new document alone
  // removes the right. The URL is therefore read for each call and not remembered from an earlier
  // one.
  EXPECT_EQ(browser.call("page-tab-1", "get_external_browsers"),
            error("Command get_external_browsers not allowed by ACL"));
  // A UI label whose document is not the application's own content.
  browser.shell.webview_record("main")->set_document_url("https://evil.test/");
  EXPECT_EQ(browser.call("main", "get_browser_state"), error("Command get_browser_state not allowed by ACL"));
}

TEST(CapabilityCheck, BadCallsGetTheirErrorAndNothingBreaks) {
  BrowserFixture browser;
  // Only the frame flag differs from an ordinary call by main, so the refusal must come from it.
  // The next options do the same with the document URL.
  shell::testing::InvokeOptions sub_frame;
  sub_frame.top_frame = false;
  EXPECT_EQ(browser.call("main", "get_browser_state", "{}", sub_frame),
            error("Command get_browser_state not allowed by ACL"));
  shell::testing::InvokeOptions foreign;
  foreign.document_url = "https://evil.test/";
  EXPECT_EQ(browser.call("main", "get_browser_state", "{}", foreign),
            error("Command get_browser_state not allowed by ACL"));
  // An unknown name has no grant, so it is refused by the table and never gets as far as the "not
  // found" error.
  EXPECT_EQ(browser.call("main", "no_such_command"), error("Command no_such_command not allowed by ACL"));

  // Payloads that are not objects, or not JSON at all.
  EXPECT_EQ(browser.call("main", "get_browser_state", "[1,2]"), ok(R"({"tabs":[],"activeTabId":""})"));
  // A payload that is valid JSON but not an object still works for a command that reads no
  // arguments; only text that fails to parse is an error.
  EXPECT_EQ(browser.call("main", "get_browser_state", "7"), ok(R"({"tabs":[],"activeTabId":""})"));
  EXPECT_FALSE(browser.call("main", "get_browser_state", "{").ok);
  // 100,000 open brackets are both unfinished and very deeply nested. The reader has to return an
  // error here, where recursion without a depth limit could exhaust the stack.
  EXPECT_FALSE(browser.call("main", "get_browser_state", std::string(100000, '[')).ok);

  // A 10 MB payload: a member nobody reads is skipped; a huge argument is read.
  const std::string big(10 * 1024 * 1024, 'x');
  EXPECT_EQ(browser.call("main", "get_browser_state", R"({"padding":")" + big + R"("})"),
            ok(R"({"tabs":[],"activeTabId":""})"));
  // Size does not alter the decision: these two calls get the same refusal as with a small
  // payload.
  EXPECT_EQ(browser.call("main", "save_full_page_screenshot", R"({"tabId":")" + big + R"("})"),
            error("Command save_full_page_screenshot not allowed by ACL"));
  EXPECT_EQ(browser.call("page-tab-1", "create_tab", R"({"private":")" + big + R"("})"),
            error("Command create_tab not allowed by ACL"));
}

}  // namespace
}  // namespace zelo::testing

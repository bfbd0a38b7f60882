/*
 * Runs browser commands against a fixture browser and pins their replies. Calls through the
 * fixture pass the capability check first, while calls made straight to a command function reach
 * the caller check inside the command, so a page label gets a different refusal on each path. The
 * tests fill the shared state under its lock, release it, and then call. Several end by poisoning
 * that lock, after which the command has to answer with an error.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "browser/tabs/list/tab_records.h"
#include "browser/tabs/window/window_tabs.h"
#include "browser_fixture.h"
#include "commands/downloads/download_commands.h"
#include "commands/navigation/take_launch_request.h"
#include "commands/page/page_commands.h"
#include "commands/security/security_commands.h"
#include "commands/tabs/browser_state_snapshot.h"

namespace zelo::testing {
namespace {

// Throws while the guard is alive, so that the lock is released by unwinding, which marks its data
// as unavailable to later users. The guard needs a name: an unnamed one would be gone before the
// throw. The exception is caught here so that the test can go on.
void poison(const auto& member) {
  try {
    auto held = member->lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

TEST(TakeLaunchRequest, AnswersTheRequestOnceThenNull) {
  BrowserFixture browser;
  EXPECT_EQ(browser.call("main", "take_launch_request"), ok("null"));
  **browser.state.launch_request->lock() = records::LaunchRequest{"https://a.test/", true};
  // The refused call must not use up the request, which is why the next call from main still
  // receives it.
  EXPECT_EQ(browser.call("page-tab-1", "take_launch_request"), error("Command take_launch_request not allowed by ACL"));
  EXPECT_EQ(browser.call("main", "take_launch_request"), ok(R"({"url":"https://a.test/","private":true})"));
  EXPECT_EQ(browser.call("main", "take_launch_request"), ok("null"));
  poison(browser.state.launch_request);
  EXPECT_EQ(browser.call("main", "take_launch_request"), error("Launch request is unavailable"));
}

TEST(TakeLaunchRequest, OnlyTheTrustedUiMayTakeIt) {
  BrowserFixture browser;
  **browser.state.launch_request->lock() = records::LaunchRequest{"https://a.test/", false};
  // Called directly, past the capability check, to reach the command's own test of the caller. The
  // request has to be still in place afterwards.
  auto refused = commands::take_launch_request("page-tab-1", browser.state);
  EXPECT_EQ(refused.message(), "Launch arguments are only available to the trusted browser UI");
  EXPECT_TRUE((*browser.state.launch_request->lock())->has_value());
}

TEST(GetBrowserState, AnswersTheCallingWindowsTabs) {
  BrowserFixture browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-2"}).ok());
  {
    // The block ends the lock before the call, because get_browser_state reads the same tabs.
    auto tabs = browser.state.tabs->lock();
    (*tabs)->push_back(browser::new_window_tab("tab-1", "https://a.test/", true, false, "main"));
    (*tabs)->push_back(browser::new_window_tab("tab-2", "https://b.test/", true, false, "browser-window-2"));
  }
  EXPECT_EQ(browser.call("main", "get_browser_state"),
            ok(R"({"tabs":[{"id":"tab-1","windowLabel":"main","url":"https://a.test/","title":"New Tab",)"
               R"("loading":false,"canGoBack":false,"canGoForward":false,"active":true,"private":false,)"
               R"("zoom":1.0}],"activeTabId":"tab-1"})"));
  // Both tabs are active, one in each window. The active tab is therefore picked among the
  // caller's own tabs, and the second window gets tab-2.
  auto second = browser.call("browser-window-2", "get_browser_state");
  EXPECT_NE(second.body.find("\"activeTabId\":\"tab-2\""), std::string::npos);
  EXPECT_EQ(commands::get_browser_state("page-tab-1", browser.state).message(),
            "Browser state is only available to the trusted UI");
  poison(browser.state.tabs);
  EXPECT_EQ(browser.call("main", "get_browser_state"), error("Browser state is unavailable"));
}

TEST(GetDownloads, ListsNewestFirstAndReportsAPathThatIsNotUnicode) {
  BrowserFixture browser;
  EXPECT_EQ(browser.call("main", "get_downloads"), ok("[]"));
  {
    auto downloads = browser.state.downloads->lock();
    (*downloads)->push_back({"download-2", "https://a.test/b.zip", "b.zip", "/tmp/b.zip",
                             records::DownloadStatus::downloading, 10});
    (*downloads)->push_back({"download-1", "https://a.test/a.zip", "a.zip", "/tmp/a.zip",
                             records::DownloadStatus::completed, 20});
  }
  auto listed = browser.call("main", "get_downloads");
  ASSERT_TRUE(listed.ok);
  // The entry pushed to the front of the list, download-2, must come before download-1 in the
  // reply.
  EXPECT_LT(listed.body.find("download-2"), listed.body.find("download-1"));
  (*browser.state.downloads->lock())->front().path = std::string("/tmp/\xff.zip");
  // The byte 0xff cannot occur in UTF-8. One such path fails the whole reply; the entry is neither
  // skipped nor repaired.
  EXPECT_EQ(browser.call("main", "get_downloads"), error("path contains invalid UTF-8 characters"));
  poison(browser.state.downloads);
  EXPECT_EQ(browser.call("main", "get_downloads"), error("Downloads are unavailable"));
}

TEST(MacOsOnlyCommands, CheckCallerAndArgumentsThenAnswerTheirSentence) {
  BrowserFixture browser;
  const std::string anchor = R"("anchor":{"x":1,"y":2,"width":30,"height":20})";
  const std::string info =
      R"("info":{"origin":"https://a.test","secureHttps":true,"location":"prompt","camera":"prompt",)"
      R"("microphone":"prompt","playingAudio":false})";
  // A well-formed request gets as far as the platform answer. The next two are turned down before
  // it, one for an unknown action and one for a height of 0.
  EXPECT_EQ(browser.call("main", "control_downloads_popover", R"({"action":"toggle",)" + anchor + "}"),
            error("Native downloads popovers are available on macOS only"));
  EXPECT_EQ(browser.call("main", "control_downloads_popover", R"({"action":"open",)" + anchor + "}"),
            error("Invalid downloads popover request"));
  // The anchor may also come as an array in the order x, y, width, height. It is read without a
  // type error here, and the refusal comes from the height of 0.
  EXPECT_EQ(browser.call("main", "control_downloads_popover",
                         R"({"action":"show","anchor":[1,2,30,0]})"),
            error("Invalid downloads popover request"));
  EXPECT_FALSE(browser.call("main", "control_downloads_popover", R"({"action":"show"})").ok);
  // The width of 0 does not matter here: unlike the downloads popover, this command gives its
  // platform answer without refusing an empty anchor.
  EXPECT_EQ(browser.call("main", "toggle_page_security_popover",
                         R"({"anchor":{"x":1,"y":2,"width":0,"height":20},)" + info + "}"),
            error("Native security popovers are currently available on macOS only"));
  EXPECT_EQ(browser.call("main", "update_page_security_popover", "{" + anchor + "," + info + "}"),
            error("Native security popovers are currently available on macOS only"));
  EXPECT_EQ(commands::page_security_popover("page-tab-1").message,
            "Security popovers are only available to the trusted browser UI");
  EXPECT_EQ(commands::control_downloads_popover("page-tab-1", "show", {1, 2, 3, 4}).message,
            "Downloads are only available to the trusted browser UI");
  EXPECT_EQ(commands::save_full_page_screenshot().message,
            "Full-page screenshots are currently available on macOS only");
}

TEST(EmitTabsChanged, SendsEachBrowserWindowItsOwnTabs) {
  BrowserFixture browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-3"}).ok());
  // The window of tab-2 does not exist, so that tab is sent to nobody. The window browser-window-3
  // exists but has no tabs, and is still told so with an empty list.
  std::vector<records::BrowserTab> tabs = {
      browser::new_window_tab("tab-1", "https://a.test/", true, false, "main"),
      browser::new_window_tab("tab-2", "https://b.test/", true, false, "browser-window-9"),
  };
  // Drops whatever was recorded while the windows were set up, so that the two events counted
  // below come from emit_tabs_changed alone.
  browser.shell.clear_events();
  browser::emit_tabs_changed(browser.shell, tabs);
  auto events = browser.shell.events_named("browser://tabs-changed");
  ASSERT_EQ(events.size(), 2u);
  for (const auto& event : events) {
    if (event.target == "main") {
      EXPECT_NE(event.payload_json.find("\"activeTabId\":\"tab-1\""), std::string::npos);
    } else {
      EXPECT_EQ(event.target, "browser-window-3");
      EXPECT_EQ(event.payload_json, R"({"tabs":[],"activeTabId":""})");
    }
  }
}

}  // namespace
}  // namespace zelo::testing

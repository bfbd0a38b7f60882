/*
 * Checks that the browser state command answers with the calling window's own tabs and active tab
 * id, refuses a page's label, and reports an unusable tab list as an error. Most calls go through
 * the fixture's IPC; the page label is tried on the function directly.
 */
#include <gtest/gtest.h>

#include "browser_state/tabs/list/tab_records.h"
#include "browser_fixture.h"
#include "commands/tabs/browser_state_snapshot.h"
#include "poison.h"

namespace zelo::testing {
namespace {

using testing_support::poison;

TEST(GetBrowserState, AnswersTheCallingWindowsTabs) {
  BrowserFixture browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-2"}).ok());
  {
    // The block releases the lock before the command needs the same list.
    auto tabs = browser.state.tabs->lock();
    (*tabs)->push_back(browser::new_window_tab("tab-1", "https://a.test/", true, false, "main"));
    (*tabs)->push_back(browser::new_window_tab("tab-2", "https://b.test/", true, false, "browser-window-2"));
  }
  EXPECT_EQ(browser.call("main", "get_browser_state"),
            ok(R"({"tabs":[{"id":"tab-1","windowLabel":"main","url":"https://a.test/","title":"New Tab",)"
               R"("loading":false,"canGoBack":false,"canGoForward":false,"active":true,"private":false,)"
               R"("zoom":1.0}],"activeTabId":"tab-1"})"));
  auto second = browser.call("browser-window-2", "get_browser_state");
  EXPECT_NE(second.body.find("\"activeTabId\":\"tab-2\""), std::string::npos);
  EXPECT_EQ(commands::get_browser_state("page-tab-1", browser.state).message(),
            "Browser state is only available to the trusted UI");
  // Poisoning comes last because the tab list is unusable from here on.
  poison(browser.state.tabs);
  EXPECT_EQ(browser.call("main", "get_browser_state"), error("Browser state is unavailable"));
}

}  // namespace
}  // namespace zelo::testing

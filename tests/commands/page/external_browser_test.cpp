// The other-browser commands: every check in its order, and then this
// platform's sentence.

#include "commands/page/external_browser.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "guarded_pages.h"

namespace zelo::testing {
namespace {

const std::string kMacOnly = "Choosing another browser is currently supported on macOS only";
const std::string kNeedsInput = "This action needs a click or key press on the page";

TEST(GetExternalBrowsers, ChecksTheCallerAndTheGuardThenRefuses) {
  GuardedPages pages;
  EXPECT_EQ(pages.call("main", "get_external_browsers"), error(kMacOnly));
  EXPECT_EQ(pages.page_call("tab-1", "get_external_browsers"), error(kNeedsInput));
  pages.press();
  EXPECT_EQ(pages.page_call("tab-1", "get_external_browsers"), error(kMacOnly));
  EXPECT_EQ(commands::get_external_browsers(pages.shell, "address-suggestions-main", pages.state).message,
            "Browser discovery is only available to the trusted browser UI");
}

TEST(OpenInExternalBrowser, EveryCheckInItsOrder) {
  struct Case {
    const char* name;
    const char* caller;
    const char* payload;
    std::function<void(GuardedPages&)> setup;
    std::string answer;
  };
  const auto press = [](GuardedPages& p) { p.press(); };
  const Case cases[] = {
      {"the UI without a tab", "main", R"({"browserId":"other"})", {}, "The source tab could not be identified"},
      {"the UI naming a tab of another window", "main", R"({"tabId":"tab-3","browserId":"other"})", {},
       "The requested tab does not belong to this browser window"},
      {"the UI naming its own tab", "main", R"({"tabId":"tab-2","browserId":"other"})", {}, kMacOnly},
      {"the UI naming a tab without a webview", "main", R"({"tabId":"tab-4","browserId":"other"})",
       [](GuardedPages& p) { p.put_tab("tab-4", "main", "https://e.test/", false, false); },
       "Website view is unavailable"},
      {"a page naming another tab", "page-tab-1", R"({"tabId":"tab-2","browserId":"other"})", press,
       "The requested tab does not belong to this browser window"},
      {"a page naming itself", "page-tab-1", R"({"tabId":"tab-1","browserId":"other"})", press, kMacOnly},
      {"a page leaving the tab out", "page-tab-1", R"({"tabId":null,"browserId":"other"})", press, kMacOnly},
      {"a page without input", "page-tab-1", R"({"browserId":"other"})", {}, kNeedsInput},
      {"a link the address bar refuses", "page-tab-1", R"({"browserId":"other","url":""})", press,
       "Enter a web address or search term"},
      {"a link with credentials", "page-tab-1", R"({"browserId":"other","url":"https://me:secret@d.test/"})", press,
       "Only HTTP(S) URLs without embedded credentials are allowed"},
      {"a link", "page-tab-1", R"({"browserId":"other","url":"d.test"})", press, kMacOnly},
      // What would be handed over must be a complete web address.
      {"the UI naming its tab that shows no page yet", "main", R"({"tabId":"tab-4","browserId":"other"})",
       [](GuardedPages& p) { p.put_tab("tab-4", "main", ""); }, "Open a web page first"},
      {"the UI naming its tab on a page with credentials", "main", R"({"tabId":"tab-4","browserId":"other"})",
       [](GuardedPages& p) { p.put_tab("tab-4", "main", "https://me:secret@e.test/"); },
       "Only HTTP(S) pages without embedded credentials can be opened in another browser"},
      {"a link from a tab that shows no page yet", "main", R"({"tabId":"tab-4","browserId":"other","url":"d.test"})",
       [](GuardedPages& p) { p.put_tab("tab-4", "main", ""); }, kMacOnly},
      {"a tab list that cannot be read", "page-tab-1", R"({"browserId":"other"})",
       [](GuardedPages& p) { poison(p.state.tabs); }, "Browser state is unavailable"},
      {"no browser", "page-tab-1", R"({"url":"d.test"})", press,
       "invalid args `browserId` for command `open_in_external_browser`: command open_in_external_browser missing "
       "required key browserId"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    GuardedPages pages;
    if (c.setup) c.setup(pages);
    EXPECT_EQ(pages.call(c.caller, "open_in_external_browser", c.payload), error(c.answer));
    EXPECT_TRUE(pages.shell.events().empty());
  }
}

TEST(OpenInExternalBrowser, CallersWithoutATabOfTheirOwn) {
  GuardedPages pages;
  EXPECT_EQ(commands::open_in_external_browser(pages.shell, "page-", pages.state, std::nullopt, std::nullopt).message,
            "The requested tab does not belong to this browser window");
  EXPECT_EQ(commands::open_in_external_browser(pages.shell, "address-suggestions-main", pages.state, std::nullopt,
                                               std::nullopt)
                .message,
            "The source tab could not be identified");
}

TEST(OpenInExternalBrowser, CountsAsAnOpenOfThePage) {
  GuardedPages pages;
  const auto open = [&] { return pages.page_call("tab-1", "open_in_external_browser", R"({"browserId":"other"})"); };
  pages.press();
  EXPECT_EQ(open(), error(kMacOnly));
  EXPECT_EQ(open(), error(kNeedsInput));
  for (int i = 0; i < 4; ++i) {
    pages.press();
    EXPECT_EQ(open(), error(kMacOnly)) << i;
  }
  pages.press();
  EXPECT_EQ(open(), error("This page is opening too much too quickly; try again shortly"));
}

}  // namespace
}  // namespace zelo::testing

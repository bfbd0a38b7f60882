// The page-action guard as the page commands meet it: where a request comes
// from, which tabs may act at all, the fresh input an open uses up, and the
// rate limits per tab and kind, with the gate's clock set by the test.

#include "browser/guard/page_action_guard.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "guarded_pages.h"

namespace zelo::testing {
namespace {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;
using std::chrono::seconds;

const std::string kMacOnly = "Choosing another browser is currently supported on macOS only";
const std::string kNotOnScreen = "This action is only available from a tab that is on screen";
const std::string kUnfocused = "This action is only available in the focused browser window";
const std::string kNeedsInput = "This action needs a click or key press on the page";
const std::string kTooQuick = "This page is opening too much too quickly; try again shortly";

const std::string kQuery = "get_external_browsers";
const std::string kOpenInBackground = R"({"url":"https://d.test/","background":true})";

shell::testing::CallOutcome query(GuardedPages& pages, const std::string& tab) {
  return pages.page_call(tab, kQuery);
}
shell::testing::CallOutcome open(GuardedPages& pages, const std::string& tab) {
  return pages.page_call(tab, "open_link_in_new_tab", kOpenInBackground);
}

TEST(LinkRequestSource, TheUiWindowOrTheCallingTab) {
  struct Case {
    const char* caller;
    std::function<void(GuardedPages&)> setup;
    Result<browser::LinkRequestSource> expected;
  };
  const auto source = [](bool is_private, const char* window) {
    return Result<browser::LinkRequestSource>(browser::LinkRequestSource{is_private, window});
  };
  const Error unknown("Links can only be opened from a browser page or the trusted browser UI");
  const Case cases[] = {
      {"main", {}, source(false, "main")},
      {"main", [](GuardedPages& p) { p.change_tab("tab-1", [](auto& t) { t.is_private = true; }); },
       source(true, "main")},
      // Only the active tab's flag counts for the UI.
      {"main", [](GuardedPages& p) { p.change_tab("tab-2", [](auto& t) { t.is_private = true; }); },
       source(false, "main")},
      {"browser-window-9", {}, source(false, "browser-window-9")},
      {"page-tab-3", {}, source(false, "browser-window-2")},
      {"page-tab-2", [](GuardedPages& p) { p.change_tab("tab-2", [](auto& t) { t.is_private = true; }); },
       source(true, "main")},
      {"page-tab-99", {}, unknown},
      {"page-", {}, unknown},
      {"address-suggestions-main", {}, unknown},
      {"mainly", {}, unknown},
      {"main", [](GuardedPages& p) { poison(p.state.tabs); }, Error("Browser state is unavailable")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller);
    GuardedPages pages;
    if (c.setup) c.setup(pages);
    auto found = browser::link_request_source(pages.state, c.caller);
    ASSERT_EQ(found.ok(), c.expected.ok()) << (found ? found->window_label : found.message());
    if (found) {
      EXPECT_EQ(found->is_private, c.expected->is_private);
      EXPECT_EQ(found->window_label, c.expected->window_label);
    } else {
      EXPECT_EQ(found.message(), c.expected.message());
    }
  }
}

// Each case is checked with a query and with an open; a refusal before the
// input test leaves no rate window behind.
TEST(PageActionGuard, WhichTabsMayActAndWithWhatInput) {
  struct Case {
    const char* name;
    const char* tab;
    std::function<void(GuardedPages&)> setup;
    std::string refusal;  // empty: admitted
    bool counted;
  };
  const Case cases[] = {
      {"the active tab, just pressed", "tab-1", [](GuardedPages& p) { p.press(); }, "", true},
      {"an input exactly 1.0 s old", "tab-1", [](GuardedPages& p) { p.press(seconds(1)); }, "", true},
      {"an input 1.001 s old", "tab-1", [](GuardedPages& p) { p.press(milliseconds(1001)); }, kNeedsInput, false},
      {"no input yet", "tab-1", {}, kNeedsInput, false},
      {"a background tab", "tab-2", [](GuardedPages& p) { p.press(); }, kNotOnScreen, false},
      {"the pane of a split in effect", "tab-2",
       [](GuardedPages& p) {
         p.split("tab-1", "tab-2");
         p.press();
       },
       "", true},
      {"a tab under the settings page", "tab-1",
       [](GuardedPages& p) {
         (*p.state.settings_open_windows->lock())->insert("main");
         p.press();
       },
       kNotOnScreen, false},
      {"a tab that shows no page", "tab-1",
       [](GuardedPages& p) {
         p.change_tab("tab-1", [](auto& t) { t.url.clear(); });
         p.press();
       },
       kNotOnScreen, false},
      {"the active tab of an unfocused window", "tab-3", [](GuardedPages& p) { p.press(); }, kUnfocused, false},
      {"a split map that cannot be read", "tab-1",
       [](GuardedPages& p) {
         poison(p.state.tab_splits);
         p.press();
       },
       "Split state is unavailable", false},
  };
  for (const Case& c : cases) {
    for (const bool is_open : {false, true}) {
      SCOPED_TRACE(std::string(c.name) + (is_open ? " (open)" : " (query)"));
      GuardedPages pages;
      if (c.setup) c.setup(pages);
      const auto outcome = is_open ? open(pages, c.tab) : query(pages, c.tab);
      if (c.refusal.empty()) {
        EXPECT_EQ(outcome, is_open ? ok("null") : error(kMacOnly));
      } else {
        EXPECT_EQ(outcome, error(c.refusal));
      }
      EXPECT_EQ(pages.rate_windows(), c.counted ? 1u : 0u);
    }
  }
}

TEST(PageActionGuard, TheTrustedUiIsNeitherGatedNorCounted) {
  GuardedPages pages;
  for (int i = 0; i < 12; ++i) {
    EXPECT_EQ(pages.call("main", "open_link_in_new_tab", kOpenInBackground), ok("null")) << i;
  }
  // An unfocused window's UI passes too.
  EXPECT_EQ(pages.call("browser-window-2", kQuery), error(kMacOnly));
  EXPECT_EQ(pages.rate_windows(), 0u);
}

TEST(PageActionGuard, OneClickAllowsOneOpen) {
  GuardedPages pages;
  pages.press();
  // A query before the open leaves the input for it.
  EXPECT_EQ(query(pages, "tab-1"), error(kMacOnly));
  EXPECT_EQ(open(pages, "tab-1"), ok("null"));
  // The input is used up for opens and queries alike, in every tab.
  EXPECT_EQ(open(pages, "tab-1"), error(kNeedsInput));
  EXPECT_EQ(query(pages, "tab-1"), error(kNeedsInput));
  pages.split("tab-1", "tab-2");
  EXPECT_EQ(open(pages, "tab-2"), error(kNeedsInput));
  pages.press();
  EXPECT_EQ(open(pages, "tab-2"), ok("null"));
}

TEST(PageActionGuard, FiveOpensAndTenQueriesPerTabWithinTenSeconds) {
  GuardedPages pages;
  for (int i = 0; i < 5; ++i) {
    pages.press();
    EXPECT_EQ(open(pages, "tab-1"), ok("null")) << i;
  }
  pages.press();
  EXPECT_EQ(open(pages, "tab-1"), error(kTooQuick));
  // The refused open used nothing up: queries of the same tab count apart.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(query(pages, "tab-1"), error(kMacOnly)) << i;
  EXPECT_EQ(query(pages, "tab-1"), error(kTooQuick));
  // Another tab counts apart.
  pages.shell.focus_window("browser-window-2");
  EXPECT_EQ(open(pages, "tab-3"), ok("null"));
  pages.shell.focus_window("main");

  // An attempt exactly 10 s after the oldest admitted one still counts; the
  // refused attempts did not push the window forward.
  pages.clock.set(kGateStart + seconds(10));
  pages.press();
  EXPECT_EQ(open(pages, "tab-1"), error(kTooQuick));
  pages.clock.set(kGateStart + seconds(10) + nanoseconds(1));
  pages.press();
  EXPECT_EQ(open(pages, "tab-1"), ok("null"));
}

TEST(PageActionGuard, OpensThatFailAfterTheGuardStillCount) {
  GuardedPages pages;
  const auto opens = {
      std::pair{"open_link_in_new_tab", R"({"url":""})"},
      std::pair{"open_link_in_new_tab", R"({"url":"https://u:p@d.test/"})"},
      std::pair{"open_in_external_browser", R"({"browserId":"other"})"},
      std::pair{"open_link_in_new_window", R"({"url":"https://d.test/"})"},
      std::pair{"open_link_in_new_tab", kOpenInBackground.c_str()},
  };
  for (const auto& [command, payload] : opens) {
    pages.shell.focus_window("main");
    pages.press();
    EXPECT_NE(pages.page_call("tab-1", command, payload), error(kTooQuick)) << command;
  }
  pages.shell.focus_window("main");
  pages.press();
  EXPECT_EQ(pages.page_call("tab-1", "open_in_external_browser", R"({"browserId":"other"})"), error(kTooQuick));
}

TEST(PageActionGuard, ClosingATabForgetsItsRateWindowsOnly) {
  GuardedPages pages;
  browser::ActivityGate& gate = *pages.state.activity_gate;
  for (int i = 0; i < 5; ++i) {
    ASSERT_TRUE(gate.rate_limit("open", "tab-1", 5));
    ASSERT_TRUE(gate.rate_limit("open", "tab-11", 5));
  }
  ASSERT_TRUE(gate.rate_limit("query", "tab-1", 10));

  ASSERT_TRUE(pages.call("main", "close_tab", R"({"tabId":"tab-1"})").ok);
  EXPECT_EQ(pages.rate_windows(), 1u);
  EXPECT_FALSE(gate.rate_limit("open", "tab-11", 5));
  EXPECT_TRUE(gate.rate_limit("open", "tab-1", 5));
}

}  // namespace
}  // namespace zelo::testing

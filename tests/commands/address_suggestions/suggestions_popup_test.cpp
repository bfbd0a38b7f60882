// The address-suggestions popup on the in-memory shell: validation, where the
// popup goes, what it loads and receives, and when it closes.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "browser_state/events/event_names.h"
#include "commands/address_suggestions/suggestions_popup.h"
#include "page_fixture.h"

namespace zelo::commands {
namespace {

using records::AddressSuggestionRow;
using records::SecurityPopoverAnchor;

const SecurityPopoverAnchor kAnchor{10, 20, 300, 30};
const std::vector<AddressSuggestionRow> kRows = {
    {"https://example.com/", "Example", "History"},
    {"news today", "Search \"news today\"", "History"},
    {"https://example.org/a?b=1&c", "Org & co", "Bookmark"},
};

struct PopupTest : ::testing::Test {
  std::string control(const std::string& caller, const std::string& action,
                      const SecurityPopoverAnchor& anchor, const std::vector<AddressSuggestionRow>& rows,
                      std::size_t selected = 0) {
    auto done = control_address_suggestions_popover(page.shell, caller, action, anchor, rows, selected);
    return done ? "ok" : done.message();
  }
  std::shared_ptr<shell::testing::InMemoryWebview> popup(const std::string& owner = "main") {
    return page.shell.webview_record("address-suggestions-" + owner);
  }

  testing::PageFixture page;
};

TEST_F(PopupTest, RefusedCallersAndRequests) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const std::vector<AddressSuggestionRow> nine(9, kRows[0]);
  struct Case {
    std::string caller;
    std::string action;
    SecurityPopoverAnchor anchor;
    std::vector<AddressSuggestionRow> rows;
    std::string answer;
  };
  const Case cases[] = {
      {"page-tab-1", "show", kAnchor, kRows, "Address suggestions require the trusted browser UI"},
      {"address-suggestions-main", "close", kAnchor, {}, "Address suggestions require the trusted browser UI"},
      {"main", "Show", kAnchor, kRows, "Invalid address suggestions request"},
      {"main", "", kAnchor, kRows, "Invalid address suggestions request"},
      {"main", "toggle", kAnchor, kRows, "Invalid address suggestions request"},
      {"main", "show", {10, 20, 0, 30}, kRows, "Invalid address suggestions request"},
      {"main", "close", {10, 20, 300, -1}, {}, "Invalid address suggestions request"},
      {"main", "show", {nan, 20, 300, 30}, kRows, "Invalid address suggestions request"},
      {"main", "close", {10, inf, 300, 30}, {}, "Invalid address suggestions request"},
      {"main", "show", {10, 20, nan, 30}, kRows, "Invalid address suggestions request"},
      {"main", "show", kAnchor, nine, "Invalid address suggestions request"},
      {"main", "show", kAnchor, {{"", "Empty", "History"}}, "Invalid address suggestions request"},
      {"main", "close", kAnchor, {{"https://user:pw@example.com/", "", "History"}},
       "Invalid address suggestions request"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller + " " + c.action);
    EXPECT_EQ(control(c.caller, c.action, c.anchor, c.rows), c.answer);
  }
  EXPECT_FALSE(popup());
  // Closing what is not open is no error, and makes nothing.
  EXPECT_EQ(control("main", "close", kAnchor, {}), "ok");
  EXPECT_FALSE(popup());
}

TEST_F(PopupTest, AShownPopupLoadsItsRowsAndHearsThemAgain) {
  const std::string state =
      R"({"rows":[{"source":"History","title":"Example","url":"https://example.com/"},)"
      R"({"source":"History","title":"Search \"news today\"","url":"news today"},)"
      R"({"source":"Bookmark","title":"Org & co","url":"https://example.org/a?b=1&c"}],"selectedIndex":12})";
  ASSERT_EQ(control("main", "show", kAnchor, kRows, 12), "ok");
  auto shown = popup();
  ASSERT_TRUE(shown);
  EXPECT_TRUE(shown->is_popup());
  EXPECT_EQ(shown->window_label(), "main");
  // Python's urllib.parse.quote_plus(state, safe='*') encodes the state alike.
  EXPECT_EQ(shown->url(),
            "zelo://app/index.html?page=address-suggestions&owner=main&initial="
            "%7B%22rows%22%3A%5B%7B%22source%22%3A%22History%22%2C%22title%22%3A%22Example%22%2C%22url%22"
            "%3A%22https%3A%2F%2Fexample.com%2F%22%7D%2C%7B%22source%22%3A%22History%22%2C%22title%22%3A"
            "%22Search+%5C%22news+today%5C%22%22%2C%22url%22%3A%22news+today%22%7D%2C%7B%22source%22%3A"
            "%22Bookmark%22%2C%22title%22%3A%22Org+%26+co%22%2C%22url%22%3A%22https%3A%2F%2Fexample.org"
            "%2Fa%3Fb%3D1%26c%22%7D%5D%2C%22selectedIndex%22%3A12%7D");
  EXPECT_EQ(shown->bounds(), (shell::LogicalRect{10, 55, 320, 156}));
  // The owner keeps the keyboard focus.
  EXPECT_TRUE(page.webview("tab-2")->has_focus());  // the last tab made took it
  EXPECT_FALSE(shown->has_focus());
  EXPECT_EQ(page.shell.events_named(browser::kAddressSuggestionsEvent),
            (std::vector<shell::testing::EmittedEvent>{
                {"address-suggestions-main", std::string(browser::kAddressSuggestionsEvent), state}}));

  // A second show moves and resizes the same popup; its page stays.
  const std::string first_url = shown->url();
  ASSERT_EQ(control("main", "show", {40.5, -10, 800, 20}, {kRows[0]}, 0), "ok");
  EXPECT_EQ(popup(), shown);
  EXPECT_EQ(shown->url(), first_url);
  EXPECT_EQ(shown->bounds(), (shell::LogicalRect{41, 15, 500, 60}));
  EXPECT_EQ(page.shell.events_named(browser::kAddressSuggestionsEvent).back().payload_json,
            R"({"rows":[{"source":"History","title":"Example","url":"https://example.com/"}],"selectedIndex":0})");

  // "show" without rows closes it.
  ASSERT_EQ(control("main", "show", kAnchor, {}), "ok");
  EXPECT_FALSE(popup());
}

TEST_F(PopupTest, SizeAndPlaceFollowTheAnchor) {
  struct Case {
    SecurityPopoverAnchor anchor;
    std::size_t rows;
    shell::LogicalRect bounds;
  };
  const Case cases[] = {
      {{0, 0, 200, 10}, 1, {0, 15, 320, 60}},
      {{0, 0, 420, 10}, 8, {0, 15, 420, 396}},
      {{0, 0, 800, 10}, 2, {0, 15, 500, 108}},
      {{-2.5, 2.5, 320, 30}, 1, {-3, 38, 320, 60}},
      {{1e12, -1e12, 320, 30}, 1, {2147483647, -2147483648.0, 320, 60}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(suggestions_popup_bounds(c.anchor, c.rows), c.bounds);
  }
}

TEST_F(PopupTest, EachWindowHasItsOwnPopupThatClosesWithIt) {
  ASSERT_EQ(control("main", "show", kAnchor, kRows), "ok");
  ASSERT_EQ(control("browser-window-5", "show", kAnchor, kRows), "ok");
  ASSERT_TRUE(popup("browser-window-5"));
  ASSERT_TRUE(page.shell.window("browser-window-5")->close().ok());
  EXPECT_FALSE(popup("browser-window-5"));
  EXPECT_TRUE(popup("main"));
  ASSERT_EQ(control("main", "close", kAnchor, {}), "ok");
  EXPECT_FALSE(popup("main"));
}

TEST_F(PopupTest, AWindowThatIsGoneCannotShowOne) {
  ASSERT_TRUE(page.shell.window("browser-window-5")->close().ok());
  EXPECT_EQ(control("browser-window-5", "show", kAnchor, kRows), "Browser window is unavailable");
}

}  // namespace
}  // namespace zelo::commands

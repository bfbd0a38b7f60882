// Where tab webviews are placed, which tabs count as on screen, window focus
// and the zoom steps.

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "browser/tabs/layout/tab_layout.h"
#include "browser/tabs/layout/zoom_action.h"
#include "records/session_json.h"
#include "tabs_browser.h"

namespace zelo::testing {
namespace {

using browser::is_tab_on_screen;
using browser::layout_tab_webviews;
using records::SplitOrientation;
using records::TabSplit;
using shell::LogicalRect;

constexpr LogicalRect parked(double width = 980, double height = 736) {
  return {20000, 20000, width, height};
}

struct TabSpec {
  std::string url;  // "" for a blank tab
  bool active = false;
};

struct LayoutCase {
  const char* name;
  std::vector<TabSpec> tabs;  // tab-1, tab-2, ... of window main
  std::optional<TabSplit> split{};
  bool settings_open = false;
  std::optional<records::ViewBounds> bounds{};
  std::vector<LogicalRect> expected;         // per tab
  std::vector<bool> on_screen;               // per tab
};

TabSplit split(SplitOrientation orientation, std::uint8_t percent, std::string first = "tab-1",
               std::string second = "tab-2") {
  return TabSplit{std::move(first), std::move(second), orientation, percent};
}

const std::vector<LayoutCase>& layout_cases() {
  static const std::vector<LayoutCase> cases = {
      {"ActiveTabFillsTheDefaultAreaOthersAreParked",
       {{"https://a.test/", false}, {"https://b.test/", true}, {"https://c.test/", false}},
       std::nullopt, false, std::nullopt,
       {parked(), {220, 64, 980, 736}, parked()},
       {false, true, false}},
      {"ABlankActiveTabIsParkedSoTheUiShows",
       {{"", true}}, std::nullopt, false, std::nullopt,
       {parked()},
       {false}},
      {"TheSettingsViewParksTheActiveTab",
       {{"https://a.test/", true}}, std::nullopt, true, std::nullopt,
       {parked()},
       {false}},
      {"SplitPanesStayWhileTheSettingsViewIsOpenButAreNotOnScreen",
       {{"https://a.test/", true}, {"https://b.test/", false}},
       split(SplitOrientation::horizontal, 50), true, std::nullopt,
       {{220, 64, 487, 736}, {713, 64, 487, 736}},
       {false, false}},
      {"HorizontalSplitAtFiftyDividesTheWidth",
       {{"https://a.test/", false}, {"https://b.test/", true}, {"https://c.test/", false}},
       split(SplitOrientation::horizontal, 50), false, std::nullopt,
       {{220, 64, 487, 736}, {713, 64, 487, 736}, parked()},
       {true, true, false}},
      {"HorizontalSplitAtThirtyIsNotRounded",
       {{"https://a.test/", true}, {"https://b.test/", false}},
       split(SplitOrientation::horizontal, 30), false, std::nullopt,
       {{220, 64, 292.2, 736}, {518.2, 64, 681.8, 736}},
       {true, true}},
      {"VerticalSplitAtFiftyDividesTheHeight",
       {{"https://a.test/", true}, {"https://b.test/", false}},
       split(SplitOrientation::vertical, 50), false, std::nullopt,
       {{220, 64, 980, 365}, {220, 435, 980, 365}},
       {true, true}},
      {"ASplitOfTwoInactiveTabsHasNoEffect",
       {{"https://a.test/", false}, {"https://b.test/", false}, {"https://c.test/", true}},
       split(SplitOrientation::horizontal, 50), false, std::nullopt,
       {parked(), parked(), {220, 64, 980, 736}},
       {false, false, true}},
      {"ABlankPaneIsParked",
       {{"https://a.test/", true}, {"", false}},
       split(SplitOrientation::horizontal, 50), false, std::nullopt,
       {{220, 64, 487, 736}, parked()},
       {true, false}},
      {"AnAreaFiveWideGivesBothPanesOnePixel",
       {{"https://a.test/", true}, {"https://b.test/", false}},
       split(SplitOrientation::horizontal, 50), false, records::ViewBounds{10, 20, 5, 300},
       {{10, 20, 1, 300}, {10.5 + 6, 20, 1, 300}},
       {true, true}},
      {"ReportedBoundsAreUsedAndParkedTabsKeepTheirSize",
       {{"https://a.test/", true}, {"https://b.test/", false}},
       std::nullopt, false, records::ViewBounds{0, 40, 640.5, 480},
       {{0, 40, 640.5, 480}, parked(640.5, 480)},
       {true, false}},
  };
  return cases;
}

class LayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTable, PlacesEveryTabAndAgreesWithTheOnScreenTest) {
  const LayoutCase& c = GetParam();
  TabsBrowser browser;
  std::vector<std::string> ids;
  for (const TabSpec& tab : c.tabs) ids.push_back(browser.add_tab(tab.url, tab.active));
  if (c.split) (**browser.state.tab_splits->lock())["main"] = *c.split;
  if (c.settings_open) (*browser.state.settings_open_windows->lock())->insert("main");
  if (c.bounds) (**browser.state.view_bounds->lock())["main"] = *c.bounds;

  ASSERT_TRUE(layout_tab_webviews(browser.shell, browser.state).ok());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    SCOPED_TRACE(ids[i]);
    EXPECT_EQ(browser.page(ids[i])->bounds(), c.expected[i]);
    auto on_screen = is_tab_on_screen(browser.state, ids[i]);
    ASSERT_TRUE(on_screen.ok());
    EXPECT_EQ(on_screen->has_value(), c.on_screen[i]);
    if (on_screen->has_value()) {
      EXPECT_EQ(**on_screen, "main");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, LayoutTable, ::testing::ValuesIn(layout_cases()),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Layout, ClosingTheSettingsViewBringsTheTabBack) {
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  (*browser.state.settings_open_windows->lock())->insert("main");
  ASSERT_TRUE(layout_tab_webviews(browser.shell, browser.state).ok());
  EXPECT_EQ(browser.page(id)->bounds(), parked());
  (*browser.state.settings_open_windows->lock())->erase("main");
  ASSERT_TRUE(layout_tab_webviews(browser.shell, browser.state).ok());
  EXPECT_EQ(browser.page(id)->bounds(), (LogicalRect{220, 64, 980, 736}));
}

TEST(Layout, EachWindowUsesItsOwnAreaAndSplit) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-9"}).ok());
  const auto a = browser.add_tab("https://a.test/", true);
  const auto b = browser.add_tab("https://b.test/", true, "browser-window-9");
  const auto c = browser.add_tab("https://c.test/", false, "browser-window-9");
  (**browser.state.view_bounds->lock())["browser-window-9"] = {0, 0, 106, 50};
  (**browser.state.tab_splits->lock())["browser-window-9"] =
      split(SplitOrientation::horizontal, 50, b, c);
  ASSERT_TRUE(layout_tab_webviews(browser.shell, browser.state).ok());
  EXPECT_EQ(browser.page(a)->bounds(), (LogicalRect{220, 64, 980, 736}));
  EXPECT_EQ(browser.page(b)->bounds(), (LogicalRect{0, 0, 50, 50}));
  EXPECT_EQ(browser.page(c)->bounds(), (LogicalRect{56, 0, 50, 50}));
}

TEST(Layout, ATabWithoutWebviewIsPassedOver) {
  TabsBrowser browser;
  const auto shown = browser.add_tab("https://a.test/", false);
  {
    auto tabs = browser.state.tabs->lock();
    (*tabs)->insert((*tabs)->begin(),
                    browser::new_window_tab("tab-99", "https://x.test/", true, false, "main"));
  }
  ASSERT_TRUE(layout_tab_webviews(browser.shell, browser.state).ok());
  EXPECT_EQ(browser.page(shown)->bounds(), parked());
}

TEST(Layout, PoisonedMembersGiveTheirSentences) {
  {
    TabsBrowser browser;
    browser.add_tab("https://a.test/", true);
    poison(browser.state.tab_splits);
    EXPECT_EQ(layout_tab_webviews(browser.shell, browser.state).message(), "Browser state is unavailable");
    EXPECT_EQ(is_tab_on_screen(browser.state, "tab-1").message(), "Split state is unavailable");
  }
  for (int member = 0; member < 2; ++member) {
    TabsBrowser browser;
    browser.add_tab("https://a.test/", true);
    if (member == 0) poison(browser.state.settings_open_windows);
    if (member == 1) poison(browser.state.tabs);
    EXPECT_EQ(layout_tab_webviews(browser.shell, browser.state).message(), "Browser state is unavailable");
    EXPECT_EQ(is_tab_on_screen(browser.state, "tab-1").message(), "Browser state is unavailable");
  }
  TabsBrowser browser;
  browser.add_tab("https://a.test/", true);
  poison(browser.state.view_bounds);
  EXPECT_EQ(layout_tab_webviews(browser.shell, browser.state).message(), "Browser bounds are unavailable");
}

TEST(Layout, AWorkerWaitsForThePassOnTheMainThread) {
  TabsBrowser browser;
  const auto id = browser.add_tab("https://a.test/", true);
  Result<void> outcome = Error("not run");
  browser.shell.tasks().spawn([&] { outcome = layout_tab_webviews(browser.shell, browser.state); });
  browser.shell.settle();
  EXPECT_TRUE(outcome.ok());
  EXPECT_EQ(browser.page(id)->bounds(), (LogicalRect{220, 64, 980, 736}));
}

TEST(OnScreen, AnUnknownTabIsNotOnScreenAndNoError) {
  TabsBrowser browser;
  auto answer = is_tab_on_screen(browser.state, "tab-404");
  ASSERT_TRUE(answer.ok());
  EXPECT_FALSE(answer->has_value());
}

TEST(WindowFocus, OnlyAnExistingFocusedWindowCounts) {
  TabsBrowser browser;
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-2"}).ok());
  browser.shell.focus_window("browser-window-2");
  browser.shell.pump();
  EXPECT_TRUE(browser::is_window_focused(browser.shell, "browser-window-2"));
  EXPECT_FALSE(browser::is_window_focused(browser.shell, "main"));
  EXPECT_FALSE(browser::is_window_focused(browser.shell, "browser-window-404"));
  browser.shell.focus_window(std::nullopt);
  browser.shell.pump();
  EXPECT_FALSE(browser::is_window_focused(browser.shell, "browser-window-2"));
}

TEST(Zoom, StepsAccumulateAndClampExactlyAtTheBounds) {
  double zoom = 1.0;
  for (int i = 0; i < 19; ++i) zoom = browser::zoom_after(zoom, "zoom-in");
  EXPECT_EQ(zoom + 0.1, 3.0000000000000018);
  EXPECT_EQ(browser::zoom_after(zoom, "zoom-in"), 3.0);
  zoom = 1.0;
  for (int i = 0; i < 5; ++i) zoom = browser::zoom_after(zoom, "zoom-out");
  EXPECT_EQ(zoom, 0.5000000000000001);
  EXPECT_EQ(browser::zoom_after(zoom, "zoom-out"), 0.5);
  EXPECT_EQ(browser::zoom_after(1.0, "zoom-in"), 1.1);
  EXPECT_EQ(browser::zoom_after(1.1, "zoom-in"), 1.2000000000000002);
  for (const char* reset : {"zoom-reset", "", "zoom", "ZOOM-IN"}) {
    EXPECT_EQ(browser::zoom_after(2.5, reset), 1.0) << reset;
  }
}

TEST(Zoom, TheActiveTabAndItsWebviewChangeAndTheSessionIsSaved) {
  TabsBrowser browser;
  browser.add_tab("https://a.test/", false);
  const auto active = browser.add_tab("https://b.test/", true);
  ASSERT_TRUE(browser::apply_zoom_action(browser.shell, browser.state, "zoom-in", "main").ok());
  EXPECT_EQ(browser.tab(active).zoom, 1.1);
  EXPECT_EQ(browser.page(active)->zoom(), 1.1);
  EXPECT_EQ(browser.tab("tab-1").zoom, 1.0);
  EXPECT_NE(browser.saved_text().find("\"zoom\": 1.1"), std::string::npos);
  EXPECT_TRUE(browser.shell.events().empty());
}

TEST(Zoom, AnActiveTabWithoutWebviewStillGetsItsZoomSaved) {
  TabsBrowser browser;
  (*browser.state.tabs->lock())->push_back(
      browser::new_window_tab("tab-5", "https://a.test/", true, false, "main"));
  ASSERT_TRUE(browser::apply_zoom_action(browser.shell, browser.state, "zoom-out", "main").ok());
  EXPECT_EQ(browser.tab("tab-5").zoom, 0.9);
  EXPECT_NE(browser.saved_text().find("\"zoom\": 0.9"), std::string::npos);
}

TEST(Zoom, FailuresGiveTheirSentences) {
  TabsBrowser browser;
  browser.add_tab("https://a.test/", false);
  EXPECT_EQ(browser::apply_zoom_action(browser.shell, browser.state, "zoom-in", "main").message(),
            "No active tab");
  EXPECT_EQ(browser::apply_zoom_action(browser.shell, browser.state, "zoom-in", "browser-window-3").message(),
            "No active tab");
  poison(browser.state.tabs);
  EXPECT_EQ(browser::apply_zoom_action(browser.shell, browser.state, "zoom-in", "main").message(),
            "Browser state unavailable");
}

}  // namespace
}  // namespace zelo::testing

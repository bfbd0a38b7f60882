/*
 * Turns the tab list, the splits and the open settings views into a rectangle for each tab
 * webview, and answers from the same state whether a tab is visible. A layout run goes to the main
 * thread, works out which splits are in effect, then places the tabs one by one, parked unless a
 * rule puts them on screen. The layout pass and the visibility query lock `tab_splits`,
 * `settings_open_windows` and `tabs` in that order; keep it the same in both.
 */
#include "browser/tabs/layout/tab_layout.h"

#include <algorithm>
#include <map>
#include <set>

#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"

namespace zelo::browser {

using records::BrowserTab;
using records::TabSplit;
using records::ViewBounds;

namespace {

using SplitMap = std::map<std::string, TabSplit>;

// The windows whose split is in effect: one of the window's active tabs is
// one of the split's two tabs. Each is mapped to its split.
std::map<std::string, const TabSplit*, std::less<>> splits_in_effect(
    const std::vector<BrowserTab>& tabs, const SplitMap& splits) {
  // The values point into `splits`, so the caller must keep that map alive and unchanged while it
  // uses the result.
  std::map<std::string, const TabSplit*, std::less<>> in_effect;
  for (const BrowserTab& tab : tabs) {
    if (!tab.active) continue;
    auto split = splits.find(tab.window_label);
    if (split == splits.end()) continue;
    if (tab.id == split->second.first_tab_id || tab.id == split->second.second_tab_id) {
      // When both split tabs are active, the second emplace finds the window already present and
      // changes nothing.
      in_effect.emplace(tab.window_label, &split->second);
    }
  }
  return in_effect;
}

// The pane the tab takes in its window's split, when that split is in effect
// (the first tab wins when both ids are the same).
std::optional<SplitPane> pane_of(const BrowserTab& tab, const TabSplit* split) {
  if (split == nullptr) return std::nullopt;
  if (tab.id == split->first_tab_id) return SplitPane::kFirst;
  if (tab.id == split->second_tab_id) return SplitPane::kSecond;
  return std::nullopt;
}

shell::LogicalRect whole(const ViewBounds& area) {
  return {area.x, area.y, area.width, area.height};
}

shell::LogicalRect parked(const ViewBounds& area) {
  // The size stays at least 1 by 1 even when the reported area is empty.
  return {kParkedX, kParkedY, std::max(area.width, 1.0), std::max(area.height, 1.0)};
}

Result<void> layout_pass(shell::Application& app, const BrowserState& state) {
  // The splits are copied so that their lock is released before the next two are taken; the
  // pointers in `in_effect` refer to this copy.
  SplitMap splits;
  {
    auto held = state.tab_splits->lock();
    if (!held) return Error(std::string(kBrowserStateUnavailable));
    splits = **held;
  }
  auto settings_open = state.settings_open_windows->lock();
  if (!settings_open) return Error(std::string(kBrowserStateUnavailable));
  auto tabs = state.tabs->lock();
  if (!tabs) return Error(std::string(kBrowserStateUnavailable));

  const auto in_effect = splits_in_effect(**tabs, splits);
  for (const BrowserTab& tab : **tabs) {
    auto webview = app.webview(tab_webview_label(tab.id));
    if (!webview) continue;
    // The area is needed for parked tabs too, since they keep its size. This takes `view_bounds`
    // while `tabs` is held.
    auto area = browser_bounds(state, tab.window_label);
    if (!area) return area.error();

    auto split = in_effect.find(tab.window_label);
    const auto pane = pane_of(tab, split == in_effect.end() ? nullptr : split->second);
    // Parked is the starting point; the branches below only replace it for a tab that has a page,
    // so a blank tab stays parked even as a pane.
    shell::LogicalRect place = parked(*area);
    if (pane) {
      if (!tab.url.empty()) place = split_pane_rect(*area, *split->second, *pane);
    } else if (tab.active && !tab.url.empty() && !(*settings_open)->contains(tab.window_label)) {
      place = whole(*area);
    }
    auto placed = webview->set_bounds(place);
    if (!placed) return placed;
  }
  return {};
}

}  // namespace

// With an area 1006 wide at x 0 and a 30 percent side-by-side split, 1000 is divided: the first
// pane gets x 0 and width 300, the second x 306 and width 700, ending exactly at 1006.
shell::LogicalRect split_pane_rect(const ViewBounds& area, const TabSplit& split, SplitPane pane) {
  const bool side_by_side = split.orientation == records::SplitOrientation::horizontal;
  const double share = split.first_pane_percent / 100.0;
  // An area no longer than the gap would give zero or less here, so at least 1 is left to divide.
  const double divided = std::max((side_by_side ? area.width : area.height) - kSplitGap, 1.0);
  const double first = share * divided;
  const double offset = pane == SplitPane::kFirst ? 0.0 : first + kSplitGap;
  // At 0 or 100 percent one pane would have no length; it is given 1 instead.
  const double length = pane == SplitPane::kFirst ? std::max(first, 1.0)
                                                  : std::max(divided - first, 1.0);
  if (side_by_side) return {area.x + offset, area.y, length, area.height};
  return {area.x, area.y + offset, area.width, length};
}

Result<void> layout_tab_webviews(shell::Application& app, const BrowserState& state) {
  // The pass holds the tab list while it moves webviews, so it runs on the
  // main thread as a whole: a worker holding `tabs` while it waits for the
  // main thread could meet a main-thread handler waiting for `tabs`.
  Result<void> outcome;
  // The lambda writes to a local by reference, which works because the call returns only after the
  // pass has run.
  app.run_on_main([&] { outcome = layout_pass(app, state); });
  return outcome;
}

Result<std::optional<std::string>> is_tab_on_screen(const BrowserState& state,
                                                    std::string_view tab_id) {
  auto splits = state.tab_splits->lock();
  if (!splits) return Error(std::string(kSplitStateUnavailable));
  auto settings_open = state.settings_open_windows->lock();
  if (!settings_open) return Error(std::string(kBrowserStateUnavailable));
  auto tabs = state.tabs->lock();
  if (!tabs) return Error(std::string(kBrowserStateUnavailable));

  auto tab = std::find_if((*tabs)->begin(), (*tabs)->end(),
                          [&](const BrowserTab& each) { return each.id == tab_id; });
  if (tab == (*tabs)->end()) return std::optional<std::string>();
  if ((*settings_open)->contains(tab->window_label) || tab->url.empty()) {
    return std::optional<std::string>();
  }
  // An active tab counts with or without a split, so the split lookup below matters only for an
  // inactive tab shown beside its active partner.
  if (tab->active) return std::optional<std::string>(tab->window_label);
  const auto in_effect = splits_in_effect(**tabs, **splits);
  auto split = in_effect.find(tab->window_label);
  if (split != in_effect.end() && pane_of(*tab, split->second)) {
    return std::optional<std::string>(tab->window_label);
  }
  return std::optional<std::string>();
}

bool is_window_focused(shell::Application& app, std::string_view window_label) {
  auto window = app.window(window_label);
  return window != nullptr && window->is_focused();
}

}  // namespace zelo::browser

/*
 * Keeps at most one split per browser window, stored under the window's label as two tab ids, an
 * orientation and the first pane's share. Changes follow one path: check the request, update the
 * map under its lock, release it, send the split-changed event and lay out the webviews again.
 * Reading checks the stored split against the tab list, because a tab may have left the window
 * since.
 */
#include "commands/tabs/split_commands.h"

#include <string>

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"

namespace zelo::commands {
namespace {

using records::SplitOrientation;
using records::TabSplit;

Error state_unavailable() { return Error(std::string(browser::kBrowserStateUnavailable)); }

// The split that puts `tab_id` on `side` of `target_tab_id`, or nothing for
// a side that is not one of the four.
std::optional<TabSplit> split_for_side(std::string_view side, std::string_view tab_id,
                                       std::string_view target_tab_id) {
  const std::string tab(tab_id);
  const std::string target(target_tab_id);
  // The first tab id is the left or top pane. Putting tab a on the "right" of b gives b first and
  // a second, each with 50 percent.
  if (side == "left") return TabSplit{tab, target, SplitOrientation::horizontal, 50};
  if (side == "right") return TabSplit{target, tab, SplitOrientation::horizontal, 50};
  if (side == "top") return TabSplit{tab, target, SplitOrientation::vertical, 50};
  if (side == "bottom") return TabSplit{target, tab, SplitOrientation::vertical, 50};
  return std::nullopt;
}

}  // namespace

Result<void> split_tab(shell::Application& app, const browser::BrowserState& state,
                       std::string_view caller, std::string_view tab_id,
                       std::string_view target_tab_id, std::string_view side) {
  // Worked out before the checks so that an unknown side and a refused caller can share one error
  // below.
  std::optional<TabSplit> split = split_for_side(side, tab_id, target_tab_id);
  if (!browser::is_trusted_browser_label(caller) || !split) {
    return Error(std::string(kInvalidSplitTarget));
  }
  {
    // The tab lock ends with this block, before the split map is locked, so the two are never held
    // together here.
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    const records::BrowserTab* target = browser::find_tab_in_window(**tabs, target_tab_id, caller);
    if (target == nullptr) return Error(std::string(kSplitTargetNotInWindow));
    const records::BrowserTab* tab = browser::find_tab_in_window(**tabs, tab_id, caller);
    if (tab == nullptr) return Error(std::string(kChooseDifferentTab));
    // One blank tab beside a loaded one passes; two blank tabs, or a tab beside itself, do not.
    if (tab_id == target_tab_id || (tab->url.empty() && target->url.empty())) {
      return Error(std::string(kSplitNeedsLoadedPage));
    }
  }
  {
    // Assigning by label replaces a split the window already had, along with its divider position.
    auto splits = state.tab_splits->lock();
    if (!splits) return state_unavailable();
    (**splits)[std::string(caller)] = *split;
  }
  browser::emit_split_changed(app, caller, split);
  return browser::layout_tab_webviews(app, state);
}

Result<std::optional<TabSplit>> get_split_tabs(const browser::BrowserState& state,
                                               std::string_view caller) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kSplitOnlyForWindows));
  std::optional<TabSplit> split;
  {
    auto splits = state.tab_splits->lock();
    if (!splits) return state_unavailable();
    auto found = (*splits)->find(std::string(caller));
    // A window without a split is a normal answer, not an error.
    if (found == (*splits)->end()) return std::optional<TabSplit>();
    // Copied out so that the map's lock can be released before the tab list is locked.
    split = found->second;
  }
  auto tabs = state.tabs->lock();
  // Without the tab list the split cannot be vouched for: no split.
  if (!tabs) return std::optional<TabSplit>();
  const bool whole = browser::find_tab_in_window(**tabs, split->first_tab_id, caller) != nullptr &&
                     browser::find_tab_in_window(**tabs, split->second_tab_id, caller) != nullptr;
  // Both tabs must still be in this window. Otherwise the answer is no split, while the stored
  // entry stays as it is.
  if (!whole) return std::optional<TabSplit>();
  return split;
}

Result<void> resize_tab_split(shell::Application& app, const browser::BrowserState& state,
                              std::string_view caller, std::uint8_t first_pane_percent) {
  // Both limits are themselves allowed, and a value outside them is refused rather than clamped.
  if (!browser::is_trusted_browser_label(caller) || first_pane_percent < kSmallestPanePercent ||
      first_pane_percent > kLargestPanePercent) {
    return Error(std::string(kInvalidDividerPosition));
  }
  TabSplit resized;
  {
    auto splits = state.tab_splits->lock();
    if (!splits) return state_unavailable();
    auto found = (*splits)->find(std::string(caller));
    if (found == (*splits)->end()) return Error(std::string(kNoActiveSplit));
    // Changes only the share: tabs and orientation stay, and the second pane gets the rest.
    found->second.first_pane_percent = first_pane_percent;
    // The copy lets the event go out after the lock is released.
    resized = found->second;
  }
  browser::emit_split_changed(app, caller, resized);
  return browser::layout_tab_webviews(app, state);
}

Result<void> clear_tab_split(shell::Application& app, const browser::BrowserState& state,
                             std::string_view caller) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kSplitOnlyForWindows));
  {
    auto splits = state.tab_splits->lock();
    if (!splits) return state_unavailable();
    (*splits)->erase(std::string(caller));
  }
  // Sent even when the window had no split, since erasing a missing label does nothing; the UI
  // then hears once more that there is none.
  browser::emit_split_changed(app, caller, std::nullopt);
  return browser::layout_tab_webviews(app, state);
}

}  // namespace zelo::commands

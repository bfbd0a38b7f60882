#pragma once

// A browser window's split view: two of its own tabs shown at once, side by
// side ("horizontal") or one above the other ("vertical"). Each window has
// at most one split, kept in memory only (never in the session file). Every
// change is told to the window's UI with "browser://split-changed" (the new
// split, or null) and the tab webviews are laid out again. A split never
// changes which tab is active nor the tab list.
//
// The four commands run at once on the main thread, hold one lock at a time,
// and report every unusable lock as "Browser state is unavailable".

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/tab_split.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kInvalidSplitTarget = "Invalid split target";
inline constexpr std::string_view kSplitTargetNotInWindow =
    "The split target does not belong to this browser window";
inline constexpr std::string_view kChooseDifferentTab = "Choose a different tab in this window";
inline constexpr std::string_view kSplitNeedsLoadedPage = "A split requires at least one loaded page";
inline constexpr std::string_view kSplitOnlyForWindows = "Split layout is only available to browser windows";
inline constexpr std::string_view kInvalidDividerPosition = "Invalid split divider position";
inline constexpr std::string_view kNoActiveSplit = "There is no active split";

// The range `resize_tab_split` accepts for the first pane's share.
inline constexpr std::uint8_t kSmallestPanePercent = 20;
inline constexpr std::uint8_t kLargestPanePercent = 80;

// Makes `tab_id` share the window with `target_tab_id`, on the named side of
// it ("left", "right", "top" or "bottom"), each pane at 50 percent. Replaces
// the window's split.
Result<void> split_tab(shell::Application& app, const browser::BrowserState& state,
                       std::string_view caller, std::string_view tab_id,
                       std::string_view target_tab_id, std::string_view side);
// The calling window's split while both of its tabs are still in the window,
// else nothing (the stored split is kept either way).
Result<std::optional<records::TabSplit>> get_split_tabs(const browser::BrowserState& state,
                                                        std::string_view caller);
// Moves the divider: the first pane's share in percent, 20 to 80.
Result<void> resize_tab_split(shell::Application& app, const browser::BrowserState& state,
                              std::string_view caller, std::uint8_t first_pane_percent);
// Ends the calling window's split; tells the UI so even when there was none.
Result<void> clear_tab_split(shell::Application& app, const browser::BrowserState& state,
                             std::string_view caller);

}  // namespace zelo::commands

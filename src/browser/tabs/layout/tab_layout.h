#pragma once

// Where the webview of every tab sits, and which tabs a person can see.
//
// Tab webviews lie above their window's UI webview and are only ever moved
// and sized, never shown, hidden or restacked. A window shows its active tab
// on the tab area its UI reported (`browser_bounds`), or the two panes of its
// split view; every other tab is parked far outside the window with the
// area's size, so its page keeps its layout for when it comes back.
//
// A split is in effect for a window while one of the window's active tabs is
// one of its two tabs; a split of two inactive tabs has no effect.
//
// Each operation takes the locks it needs itself: call it holding none of
// `tab_splits`, `settings_open_windows`, `tabs` and `view_bounds`.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "records/tab_split.h"
#include "shell/shell.h"

namespace zelo::browser {

// Where a tab that is not on screen is put.
inline constexpr double kParkedX = 20000;
inline constexpr double kParkedY = 20000;
// The space between the two panes of a split view.
inline constexpr double kSplitGap = 6;

enum class SplitPane { kFirst, kSecond };

// The rectangle of one pane of `split` inside the tab area `area`. The
// divided length (the width side by side, the height one above the other)
// less the gap is shared by `first_pane_percent`; nothing is rounded and no
// side is below 1.
shell::LogicalRect split_pane_rect(const records::ViewBounds& area, const records::TabSplit& split,
                                   SplitPane pane);

// Moves and sizes the webview of every tab of every window from the state.
// Runs whole on the main thread (a worker waits for it). Tabs without a
// webview are passed over. Fails with "Browser state is unavailable",
// "Browser bounds are unavailable" or the shell's refusal to place a webview;
// the tabs placed before the failure keep their new places.
Result<void> layout_tab_webviews(shell::Application& app, const BrowserState& state);

// The window of the tab when a person can see it now: its window's settings
// view is closed, it shows a page, and it is the active tab or a pane of the
// split in effect. Nothing for a tab that is not on screen or does not exist.
// Fails with "Split state is unavailable" or "Browser state is unavailable".
Result<std::optional<std::string>> is_tab_on_screen(const BrowserState& state,
                                                    std::string_view tab_id);

// Whether the browser window with that label exists and has the input focus.
bool is_window_focused(shell::Application& app, std::string_view window_label);

}  // namespace zelo::browser

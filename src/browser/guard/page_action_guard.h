#pragma once

// The page-action guard: what a website tab must satisfy before the back end
// opens a link, lists tab folders or uses another browser for it. A request
// from a website tab passes only when that tab is on screen in the focused
// browser window, the user has just pressed a key or a pointer button in one
// of the shell's windows, and the tab stays under its rate limit; an "open"
// request also uses that press up. The trusted browser UI is never limited.
//
// Each step takes and releases its own locks: the on-screen rule its
// `BrowserState` members, then the activity gate its own lock, never held
// together with another.

#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/activity_gate.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr std::string_view kLinkSourceUnknown =
    "Links can only be opened from a browser page or the trusted browser UI";
inline constexpr std::string_view kNotOnScreen = "This action is only available from a tab that is on screen";
inline constexpr std::string_view kWindowNotFocused = "This action is only available in the focused browser window";
inline constexpr std::string_view kNeedsUserInput = "This action needs a click or key press on the page";
inline constexpr std::string_view kRateLimited = "This page is opening too much too quickly; try again shortly";

// Where a link-opening request comes from.
struct LinkRequestSource {
  bool is_private = false;   // a tab opened for it is private
  std::string window_label;  // the browser window it belongs to
};

// For the trusted UI: its own window, private when the window's first active
// tab is. For a website tab: the tab's window and private flag. Fails with
// "Browser state is unavailable", or "Links can only be opened from a browser
// page or the trusted browser UI" for any other caller.
Result<LinkRequestSource> link_request_source(const BrowserState& state, std::string_view caller);

// Passes every caller whose label does not begin with "page-" at once. A
// website tab must be on screen, in the focused window, have a fresh input
// that no open used, and a free slot among its 5 opens or 10 queries in
// 10 seconds; an admitted open uses the input up. Fails with the sentence of
// the first test that refuses (or the on-screen rule's own failure).
Result<void> check_page_action(shell::Application& app, const BrowserState& state,
                               std::string_view caller, PageActionKind kind);

// Forgets every rate window of the tab (its tab was closed).
void clear_rate_limits(const BrowserState& state, std::string_view tab_id);

}  // namespace zelo::browser

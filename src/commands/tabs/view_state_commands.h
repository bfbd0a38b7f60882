#pragma once

// How a browser window's UI tells the back end what its tab area looks like,
// and the developer tools of its active tab. The three commands run at once
// on the main thread and answer nothing; the first two store per-window state
// and lay the tab webviews out again (no event, no session save).

#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kViewBoundsOnlyForUi =
    "View bounds are only available to the trusted browser UI";
inline constexpr std::string_view kInvalidViewBounds = "Invalid website view bounds";
inline constexpr std::string_view kSettingsOnlyForUi = "Settings are only available to the trusted browser UI";
inline constexpr std::string_view kDevtoolsOnlyForWindows = "Developer tools are only available to browser windows";
inline constexpr std::string_view kNoActiveTab = "The browser window has no active tab";
inline constexpr std::string_view kNoPageToInspect = "The active tab has no page to inspect";

// Stores where the calling window's tab area lies: every value finite, width
// and height at least 1 (x and y may be negative).
Result<void> set_view_bounds(shell::Application& app, const browser::BrowserState& state,
                             std::string_view caller, const records::ViewBounds& bounds);
// Whether the calling window's UI covers its tab area with a page of its own.
Result<void> set_settings_open(shell::Application& app, const browser::BrowserState& state,
                               std::string_view caller, bool open);
// Opens the developer tools of the calling window's active tab, or closes
// them when they are open.
Result<void> toggle_devtools(shell::Application& app, const browser::BrowserState& state,
                             std::string_view caller);

}  // namespace zelo::commands

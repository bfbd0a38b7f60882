#pragma once

// Creating the webview of a website tab: a child of its browser window,
// labelled "page-" followed by the tab id, with the tab scripts
// (tab_scripts.h) and the hooks that keep the tab's record in step with its
// page. Every tab webview is made here: restored tabs, new and reopened
// tabs, links opened in a new tab, tabs moved to another window.
//
// Creation neither lays the window out nor adds the tab's record: the caller
// adds the record after a successful return and then lays the window out.
// A caller that cannot add the record closes the webview again
// (`close_tab_webview`), so no page runs without a tab.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr std::string_view kBrowserWindowUnavailable = "Browser window is unavailable";

// When a tab's page starts loading: at once, or once its window's UI page
// has loaded (the tabs a start restores in the background, so the window's
// UI and its active tab do not start behind them).
enum class FirstLoad { kAtOnce, kAfterWindowUi };

// Creates the tab's webview in the window labelled `window_label`, loading
// `url` (absolute; "about:blank" for a blank tab) at `bounds`, whose width
// and height are raised to 1 when below 1 or not a number. A private tab's
// webview keeps nothing in the browser profile. `focus`: the webview takes
// the keyboard focus. `first_load`: when `url` starts loading. Last, the webview gets the browser's shortcut keys
// for its window (browser_shortcuts.h). Fails with "Browser window is
// unavailable", "Filter settings are unavailable" or the shell's refusal (a
// label in use), and nothing is left behind then; or, when the webview went
// away at once, with "Website view is unavailable".
Result<void> create_tab_webview(shell::Application& app, const BrowserState& state,
                                const std::string& tab_id, std::string url,
                                const records::ViewBounds& bounds, bool is_private,
                                const std::string& window_label, bool focus,
                                FirstLoad first_load = FirstLoad::kAtOnce);

// Closes the tab's webview if it exists; a failure to close is ignored.
void close_tab_webview(shell::Application& app, const std::string& tab_id);

}  // namespace zelo::browser

#pragma once

// What a website tab reports about itself through its injected scripts (a
// same-document address change, a press or focus on the page), and the
// switch of the browser's own page context menu that the trusted UI flips
// for every tab.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

// Records an address change of the calling tab that loaded no new document:
// "push" and "traverse" as a navigation, "replace" in place of the current
// entry. The new address must stay on the webview's current origin; the same
// address changes nothing and sends nothing. Otherwise every window hears
// "browser://tabs-changed" and the session is saved soon (coalesced with the
// page's other changes, so a page pushing addresses in a loop causes one
// write of the latest state).
Result<void> sync_page_url(shell::Application& app, const std::string& caller,
                           const browser::BrowserState& state, const std::string& url,
                           const std::string& kind);

// Makes the calling tab its window's active tab when it is on screen in the
// focused window; with `pointer_down` the window's UI also hears
// "browser://page-pointer-down". Uses neither the input gate nor a rate
// limit. The session is saved (`save_session`) before the answer; a save that
// fails there is the answer and the window's UI then hears of no press.
Result<void> focus_browser_tab(shell::Application& app, const std::string& caller,
                               const browser::BrowserState& state, bool pointer_down);

// Stores the setting (for tabs made later) before anything can fail, then
// sets the page global in every open tab.
Result<void> set_page_context_menu_enabled(shell::Application& app, const std::string& caller,
                                           const browser::BrowserState& state, bool enabled);

}  // namespace zelo::commands

#pragma once

// Shortcut keys pressed inside a website tab. While a tab's webview has the
// keyboard focus its keys go to the page, not to the browser UI; the
// handler installed here takes the browser's shortcuts (shortcut_table.h)
// away from the page and carries them out for the tab's window: the zoom
// keys zoom its active tab, every other key reaches its UI as
// "browser://shortcut" with the action, or "browser://open-settings".

#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

// Gives the tab webview `webview_label` the shortcut handler for the window
// `window_label` (kept for the webview's life). Fails with "Website view is
// unavailable" when no such webview exists, or with the shell's refusal.
// Each recognised key starts `run_shortcut_action` as a task and returns at
// once; every other key stays with the page.
Result<void> install_browser_shortcuts(shell::Application& app, const BrowserState& state,
                                       std::string_view webview_label, std::string window_label);

// Carries out one shortcut action for a window: a zoom action zooms the
// window's active tab; "find", "new-tab", "settings", "focus-address" and
// "new-private-tab" first give the window's UI the focus; "settings" sends
// "browser://open-settings", every other action "browser://shortcut" with
// the action. Every failure is ignored. Called from a task.
void run_shortcut_action(shell::Application& app, const BrowserState& state,
                         const std::string& window_label, std::string_view action);

}  // namespace zelo::browser

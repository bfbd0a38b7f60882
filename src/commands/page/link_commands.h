#pragma once

// Opening a link somewhere other than the current tab, for a website tab (its
// link hook and context menu) or the trusted browser UI (a bookmark's
// context menu). A website tab passes the page-action guard as an "open"
// first; the UI is never limited.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

// Opens the link in a new tab of the source's window with the source's
// private flag, in the background when asked. With `other_split` (website
// tabs only) the link loads in the other pane of the caller's split view
// instead.
Result<void> open_link_in_new_tab(shell::Application& app, const std::string& caller,
                                  const browser::BrowserState& state, const std::string& url,
                                  bool background, bool other_split);

// Opens the link as the first tab of a new browser window
// "browser-window-<n>" with the source's private flag. A window whose first
// tab cannot be opened is closed again.
Result<void> open_link_in_new_window(shell::Application& app, const std::string& caller,
                                     const browser::BrowserState& state, const std::string& url);

}  // namespace zelo::commands

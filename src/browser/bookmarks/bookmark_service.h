#pragma once

// The stored bookmark tree as the rest of the browser uses it: telling every
// browser window of a changed tree.

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

// Re-reads the tree, sends it to the UI of every browser window as
// "browser://bookmarks-changed" and refills the Bookmarks menu.
Result<void> reload_bookmarks(shell::Application& app, const BrowserState& state);

}  // namespace zelo::browser

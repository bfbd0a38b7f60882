#pragma once

// Opening, closing and reopening the tabs of the calling browser window.
// Each answers the calling window's TabsSnapshot. The caller is the webview
// the call came from; only the trusted browser UI may call, and its label is
// its window's label.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "shell/shell.h"

namespace zelo::commands {

// A new blank tab at the end of the window, active, private when asked; the
// window's split view ends ("browser://split-changed" with null, also when
// there was none).
Result<records::TabsSnapshot> create_tab(shell::Application& app, const std::string& caller,
                                         const browser::BrowserState& state, bool is_private);

// Closes a tab of the window; a tab that is not private goes to the front of
// the recently closed list (20 at most). When it was active, the tab after it
// becomes active, else the one before it. A window never stays empty: its
// last tab is replaced by a new blank one. The page-action guard forgets the
// closed tab's rate limits.
Result<records::TabsSnapshot> close_tab(shell::Application& app, const std::string& caller,
                                        const browser::BrowserState& state,
                                        const std::string& tab_id);

// Opens the most recently closed tab again as the window's last and active
// tab, under a new id, with its URL, title and zoom, and takes it off the
// list. An entry whose URL can no longer be opened is taken off the list
// with its sentence, so it does not block the entries behind it.
Result<records::TabsSnapshot> reopen_closed_tab(shell::Application& app, const std::string& caller,
                                                const browser::BrowserState& state);

}  // namespace zelo::commands

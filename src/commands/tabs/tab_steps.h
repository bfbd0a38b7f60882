#pragma once

// Steps that several tab commands share.

#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "shell/shell.h"

namespace zelo::commands {

// The calling window's tabs as the tab commands answer them; takes `tabs`
// ("Browser state is unavailable").
Result<records::TabsSnapshot> window_snapshot(const browser::BrowserState& state,
                                              std::string_view window_label);

// Where the keyboard goes when a tab's webview is made.
enum class NewTabFocus {
  kPage,        // into the new page
  kStaysWhere,  // stays where it is: the UI that asked types into its address field
};

// Creates the webview of the new tab `record` in its window (loading
// `address`, taking the keyboard as `focus` says), then adds the record at the
// end of the list as the window's only active tab; with `tell_windows` every
// window's UI hears of it while the list is held. A webview whose record
// cannot be added is closed again. Fails with the sentences of
// `create_tab_webview` or "Browser state is unavailable".
Result<void> add_active_tab(shell::Application& app, const browser::BrowserState& state,
                            records::BrowserTab record, const std::string& address,
                            const records::ViewBounds& bounds, bool tell_windows, NewTabFocus focus);

// Ends the window's split view when it holds the tab, and tells the window's
// UI ("browser://split-changed" with null). Fails with "Browser state is
// unavailable".
Result<void> end_split_holding(shell::Application& app, const browser::BrowserState& state,
                               const std::string& window_label, std::string_view tab_id);

}  // namespace zelo::commands

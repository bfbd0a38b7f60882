#pragma once

// Taking a loaded tab out of the calling browser window into a new browser
// window of its own.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kProductName = "Zelo";

// Opens a new browser window ("browser-window-" followed by the next number
// of the id counter) and moves the tab there: it keeps its id and record,
// becomes the new window's active tab and loads its URL afresh. The source
// window's first remaining tab becomes active; a split holding the tab ends.
// Answers the new window's label.
//
// A move that fails once the new window is open puts everything back: the
// tab returns to the source window with a webview, the source window has
// exactly the active tab it had (or the returned tab), and the new window is
// closed again.
Result<std::string> move_tab_to_new_window(shell::Application& app, const std::string& caller,
                                           const browser::BrowserState& state,
                                           const std::string& tab_id);

}  // namespace zelo::commands

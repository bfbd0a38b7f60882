#pragma once

// Opening a URL in a new tab of a browser window: the links a page opens
// (its link commands, its requests for a new window), and links opened into
// a tab folder.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

// Opens the URL text (anything `normalize_address` accepts) in a new tab at
// the end of the window's tabs, private or not, and answers the new tab's
// id. In the foreground the new tab becomes the window's active tab, takes
// the focus and ends the window's split view ("browser://split-changed" with
// null, also when there was none); in the background nothing else changes.
// Every window's UI hears "browser://tabs-changed"; the session is saved and
// the windows laid out. Fails with the sentences of `normalize_address`,
// `browser_bounds`, `create_tab_webview`, `save_session` and
// `layout_tab_webviews`, or "Browser state is unavailable"; a tab recorded
// before a later step failed stays.
Result<std::string> open_url_in_new_tab(shell::Application& app, const BrowserState& state,
                                        const std::string& url_text, bool is_private,
                                        const std::string& window_label, bool background);

// Opens a URL a page asked a new window for as a new foreground tab of the
// source tab's window, private when the source tab is. Answers the window's
// label, or "Browser state is unavailable", "The source tab no longer
// exists" or a failure of `open_url_in_new_tab`.
Result<std::string> route_link_to_new_tab(shell::Application& app, const BrowserState& state,
                                          const std::string& source_tab_id,
                                          const std::string& url_text);

// The new-window hook of the tab `tab_id`: the engine never opens a window
// of its own; the URL goes to a new tab, and a failure is written to
// standard error.
void on_tab_new_window(shell::Application& app, const BrowserState& state,
                       const std::string& tab_id, const std::string& url_text);

}  // namespace zelo::browser

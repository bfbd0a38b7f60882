#pragma once

// The favicon of a website tab, for the trusted browser UI: the page names
// its icon (a script in the isolated world), the database keeps the image
// as a data URL under the page's URL (an inline "data:image/" icon as it is,
// any other icon downloaded from the page's own origin), and the answer is
// that data URL, "" when the page has no image: the UI shows it as the tab's
// icon. A private tab downloads and stores nothing: only an inline image
// of its page is answered.

#include <functional>
#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr std::string_view kFaviconsOnlyForUi =
    "Favicons are only available to the trusted browser UI";

using FaviconAnswer = std::function<void(Result<std::string>)>;

// The body of `get_tab_favicon`. Called on a task; it never waits for the
// page on a thread: the page script's value arrives on the main loop, and
// the rest (the download included) continues on a new task. `answer` is
// called exactly once, from whichever thread finishes.
void get_tab_favicon(shell::Application& app, const BrowserState& state,
                     const std::string& caller_label, const std::string& tab_id,
                     FaviconAnswer answer);

}  // namespace zelo::browser

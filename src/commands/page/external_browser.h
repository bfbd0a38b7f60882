#pragma once

// Opening a page in another browser. This platform offers no other browser:
// both commands check their caller, pass the page-action guard and their
// arguments, and then answer "Choosing another browser is currently
// supported on macOS only". Nothing is opened.

#include <optional>
#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kOtherBrowsersUnsupported =
    "Choosing another browser is currently supported on macOS only";

// The list of other browsers, for the trusted UI or a website tab (a query
// of the guard).
Error get_external_browsers(shell::Application& app, const std::string& caller,
                            const browser::BrowserState& state);

// Opens the tab's page, or `url`, in the browser `browser_id` (which plays no
// part here). The tab is `tab_id`, else the calling website tab; it must be
// the caller's own tab or one of the trusted caller's window. An open of the
// guard. What would be handed over (`url` once the address bar's rules made
// it an address, else the tab's page) must pass `check_external_link_url`.
Error open_in_external_browser(shell::Application& app, const std::string& caller,
                               const browser::BrowserState& state, const std::optional<std::string>& tab_id,
                               const std::optional<std::string>& url);

}  // namespace zelo::commands

#pragma once

// The set-up hook: brings the browser from its empty state to a working one
// once the event loop is ready and the window "main" shows the UI.

#include <optional>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/launch_request.h"
#include "shell/shell.h"

namespace zelo::app {

using LaunchOutcome = Result<std::optional<records::LaunchRequest>>;

// Runs once on the main thread, in this order: keeps the launch request of
// the first start (a malformed command line is dropped without a message);
// finds the data folder; opens the database (carrying the legacy history
// over once) and caches the newest 10,000 visits; loads `filtering.json`,
// writing it with the defaults when there is none; reads `session.json`
// and keeps its first 20 usable recently closed tabs; installs the menu bar
// and fills its Bookmarks and History menus; reopens the saved tabs in the
// window "main" (or one blank tab), the saved active one or else the first
// one active, raising the id counter past their numbers; lays the window
// out and writes the session back. The first failure is the error; what
// was done before it stays done. A poisoned lock ends the program with
// "<member> lock poisoned" and exit code 101.
Result<void> setup_application(shell::Application& app, const browser::BrowserState& state,
                               LaunchOutcome launch);

}  // namespace zelo::app

#pragma once

// The set-up hook: brings the browser from its empty state to a working one
// once the event loop is ready and the window "main" shows the UI.

#include <optional>

#include "browser/tabs/browser_state.h"
#include "records/launch_request.h"
#include "result.h"
#include "shell/shell.h"

namespace zelo::setup {

using LaunchOutcome = Result<std::optional<records::LaunchRequest>>;

// Keeps the launch request of the first start in `launch_request` until the
// UI takes it; a malformed command line is dropped without a message.
// The remaining steps (data files, database, filter settings, session
// restore, menu bar) are not part of it yet.
Result<void> setup_application(shell::Application& app, const browser::BrowserState& state,
                               LaunchOutcome launch);

}  // namespace zelo::setup

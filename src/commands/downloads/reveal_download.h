#pragma once

// Showing a finished download in the desktop's file manager.

#include <functional>
#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

// Asks the desktop to show the completed download's file (see
// `shell::Application::reveal_file`) and hands `done` the outcome on the main
// thread; refusals come at once. The caller must be the trusted browser UI.
// Fails with "Downloads are only available to the trusted browser UI",
// "Downloads are unavailable", "That completed download is unavailable",
// "The downloaded file no longer exists" or the desktop's refusal.
void reveal_download(shell::Application& app, const std::string& caller,
                     const browser::BrowserState& state, const std::string& download_id,
                     std::function<void(Result<void>)> done);

}  // namespace zelo::commands

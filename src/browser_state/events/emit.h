#pragma once

// Sending one event to the UI of every browser window ("main" and every
// "browser-window-" window). A window that goes away meanwhile misses nothing
// it could show, so failures to emit are ignored. A state event
// (`is_state_event`) goes as one whose latest payload is all a UI needs.

#include <functional>
#include <string>
#include <string_view>

#include "shell/shell.h"

namespace zelo::browser {

// The same payload (JSON text) to every browser window.
void emit_to_browser_windows(shell::Application& app, std::string_view event,
                             const std::string& payload);

// Each browser window its own payload: `payload_for(label)`.
void emit_to_browser_windows(shell::Application& app, std::string_view event,
                             const std::function<std::string(std::string_view label)>& payload_for);

}  // namespace zelo::browser

#pragma once

// The page zoom of a window's active tab, stepped or reset by the zoom
// shortcuts and the View menu.

#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr double kZoomStep = 0.1;
inline constexpr double kMinZoom = 0.5;
inline constexpr double kMaxZoom = 3.0;
inline constexpr double kDefaultZoom = 1.0;

// The zoom after `action`: "zoom-in" adds a step up to the largest zoom,
// "zoom-out" takes one away down to the smallest, anything else resets.
// Plain floating-point sums, so repeated steps carry their rounding
// (1.1, 1.2000000000000002, ...) and clamp exactly at the bounds.
double zoom_after(double zoom, std::string_view action);

// Gives the window's active tab the zoom after `action`, sets it on the
// tab's webview when that exists, and saves the session (ignoring a failed
// save). The record and the webview change together on the main thread.
// Fails with "Browser state unavailable", "No active tab", or the shell's
// refusal of the zoom (the record keeps the new zoom, nothing is saved).
// Call it holding no lock.
Result<void> apply_zoom_action(shell::Application& app, const BrowserState& state,
                               std::string_view action, std::string_view window_label);

}  // namespace zelo::browser

#pragma once

// The tabs of a browser window as the shell sees them: telling the windows of
// a changed tab list, a window's tab area, the browser window the user works
// in, and finding a tab's webview.
//
// `browser_bounds` takes `view_bounds` and `ensure_tab_in_window` takes `tabs`
// themselves.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "records/tab_split.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr std::string_view kTabNotInWindow = "That tab does not belong to this browser window";
inline constexpr std::string_view kWebsiteViewUnavailable = "Website view is unavailable";

// Sends every browser window its own TabsSnapshot as "browser://tabs-changed".
// The caller holds `tabs` and passes its content; failures are ignored.
void emit_tabs_changed(shell::Application& app, std::span<const records::BrowserTab> tabs);

// Tells the window's UI its split view: the split, or null when it has none.
// A failed delivery is ignored.
void emit_split_changed(shell::Application& app, std::string_view window_label,
                        const std::optional<records::TabSplit>& split);

// The window's tab area as its UI reported it, else the default area.
Result<records::ViewBounds> browser_bounds(const BrowserState& state, std::string_view window_label);

// The webview of a tab that belongs to the given window. Takes `tabs`: the
// caller must not hold it.
Result<std::shared_ptr<shell::Webview>> ensure_tab_in_window(shell::Application& app,
                                                              const BrowserState& state,
                                                              std::string_view window_label,
                                                              std::string_view tab_id);

// For a command only the trusted browser UI may send about one of its own
// window's tabs: `refusal` when the caller is not the trusted browser UI,
// else `ensure_tab_in_window` for the caller's window.
Result<std::shared_ptr<shell::Webview>> ensure_ui_tab(shell::Application& app, const BrowserState& state,
                                                      std::string_view caller, std::string_view tab_id,
                                                      std::string_view refusal);

// The label of the browser window that has the input focus, if any.
std::optional<std::string> target_browser_window(shell::Application& app);

// The webview labelled "page-" followed by the tab id.
Result<std::shared_ptr<shell::Webview>> tab_webview(shell::Application& app, std::string_view tab_id);

}  // namespace zelo::browser

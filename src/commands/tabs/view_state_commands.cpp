/*
 * Handles the three commands with which a browser window's UI changes its own view state. Each one
 * checks the caller's label first, then holds a single lock in an inner block and releases it
 * before calling into the layout or the engine. The two setters write state keyed by the caller's
 * label, so a window can only change its own entry.
 */
#include "commands/tabs/view_state_commands.h"

#include <cmath>
#include <string>

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"

namespace zelo::commands {
namespace {

// Infinity would pass the `>= 1` tests, so the sizes need the finite check too. A width of 0.5 is
// refused, a width of 1 is accepted.
bool usable(const records::ViewBounds& bounds) {
  return std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
         std::isfinite(bounds.height) && bounds.width >= 1 && bounds.height >= 1;
}

}  // namespace

Result<void> set_view_bounds(shell::Application& app, const browser::BrowserState& state,
                             std::string_view caller, const records::ViewBounds& bounds) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kViewBoundsOnlyForUi));
  if (!usable(bounds)) return Error(std::string(kInvalidViewBounds));
  {
    // The block ends before the layout call, so the lock is free again when the layout gets the
    // same state.
    auto stored = state.view_bounds->lock();
    if (!stored) return Error(std::string(browser::kBrowserBoundsUnavailable));
    (**stored)[std::string(caller)] = bounds;
  }
  // A layout error is returned as it is; the bounds stored above stay in place.
  return browser::layout_tab_webviews(app, state);
}

Result<void> set_settings_open(shell::Application& app, const browser::BrowserState& state,
                               std::string_view caller, bool open) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kSettingsOnlyForUi));
  {
    auto windows = state.settings_open_windows->lock();
    if (!windows) return Error(std::string(browser::kBrowserStateUnavailableShort));
    // Repeating a call leaves the same state: a label is held once, and erasing one that is not
    // there does nothing. The layout still runs.
    if (open) {
      (*windows)->insert(std::string(caller));
    } else {
      (*windows)->erase(std::string(caller));
    }
  }
  return browser::layout_tab_webviews(app, state);
}

Result<void> toggle_devtools(shell::Application& app, const browser::BrowserState& state,
                             std::string_view caller) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kDevtoolsOnlyForWindows));
  std::string active_id;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
    const records::BrowserTab* active = browser::find_active_tab(**tabs, caller);
    if (active == nullptr) return Error(std::string(kNoActiveTab));
    // `active` points into the locked list, so the id is copied out before the lock goes.
    active_id = active->id;
  }
  // The lock is no longer held here, so the lookup can come up empty even though a tab was found.
  auto webview = browser::tab_webview(app, active_id);
  if (!webview) return Error(std::string(kNoPageToInspect));
  // What the engine makes of the request is not reported.
  if ((*webview)->is_devtools_open()) {
    (void)(*webview)->close_devtools();
  } else {
    (void)(*webview)->open_devtools();
  }
  return {};
}

}  // namespace zelo::commands

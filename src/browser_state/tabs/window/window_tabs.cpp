/*
 * Connects the tab list in the browser state with the shell's windows and webviews. A request
 * about a tab passes through up to three steps: ensure_ui_tab checks the caller's label,
 * ensure_tab_in_window checks that the tab is in that window, and tab_webview finds the webview by
 * its label. Each step has its own error text, so the caller can tell which one refused.
 */
#include "browser_state/tabs/window/window_tabs.h"

#include <algorithm>

#include "browser_state/events/emit.h"
#include "browser_state/events/event_names.h"
#include "browser_state/tabs/list/labels.h"
#include "records/browser_tab_json.h"
#include "records/tab_split_json.h"

namespace zelo::browser {

using records::BrowserTab;

void emit_tabs_changed(shell::Application& app, std::span<const BrowserTab> tabs) {
  // The lambda copies the span, not the tabs, so each window's snapshot is built straight from the
  // caller's list.
  emit_to_browser_windows(app, kTabsChangedEvent, [tabs](std::string_view label) {
    return records::serialize_window_tabs_snapshot(tabs, label);
  });
}

void emit_split_changed(shell::Application& app, std::string_view window_label,
                        const std::optional<records::TabSplit>& split) {
  (void)app.emit_latest_to(window_label, kSplitChangedEvent, records::serialize_tab_split(split));
}

Result<records::ViewBounds> browser_bounds(const BrowserState& state, std::string_view window_label) {
  auto held = state.view_bounds->lock();
  if (!held) return Error(std::string(kBrowserBoundsUnavailable));
  auto found = (*held)->find(std::string(window_label));
  // A window without an entry is no error; only a lock that cannot be had is.
  if (found == (*held)->end()) return records::ViewBounds{};
  return found->second;
}

Result<std::shared_ptr<shell::Webview>> ensure_tab_in_window(shell::Application& app,
                                                              const BrowserState& state,
                                                              std::string_view window_label,
                                                              std::string_view tab_id) {
  {
    auto held = state.tabs->lock();
    if (!held) return Error(std::string(kBrowserStateUnavailable));
    const bool belongs = std::any_of((*held)->begin(), (*held)->end(), [&](const BrowserTab& tab) {
      return tab.id == tab_id && tab.window_label == window_label;
    });
    if (!belongs) return Error(std::string(kTabNotInWindow));
  }
  // The lock on the list ended with the block above, so the tab may close before this lookup,
  // which then fails with kWebsiteViewUnavailable.
  return tab_webview(app, tab_id);
}

Result<std::shared_ptr<shell::Webview>> ensure_ui_tab(shell::Application& app, const BrowserState& state,
                                                      std::string_view caller, std::string_view tab_id,
                                                      std::string_view refusal) {
  if (!is_trusted_browser_label(caller)) return Error(std::string(refusal));
  return ensure_tab_in_window(app, state, caller, tab_id);
}

std::optional<std::string> target_browser_window(shell::Application& app) {
  for (const std::shared_ptr<shell::Window>& window : app.windows()) {
    // A focused window with any other label is passed over, so the answer can be nothing while the
    // application has the focus.
    if (browser::is_trusted_browser_label(window->label()) && window->is_focused()) {
      return window->label();
    }
  }
  return std::nullopt;
}

Result<std::shared_ptr<shell::Webview>> tab_webview(shell::Application& app, std::string_view tab_id) {
  auto webview = app.webview(tab_webview_label(tab_id));
  if (!webview) return Error(std::string(kWebsiteViewUnavailable));
  return webview;
}

}  // namespace zelo::browser

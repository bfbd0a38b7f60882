/*
 * Holds the shared steps for adding an active tab, ending a split and reading a window's snapshot.
 * Each takes the state lock it needs by itself, so a caller must not already hold that lock.
 */
#include "commands/tabs/tab_steps.h"

#include <optional>
#include <string>

#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "browser_state/tabs/window/window_tabs.h"

namespace zelo::commands {

Result<records::TabsSnapshot> window_snapshot(const browser::BrowserState& state,
                                              std::string_view window_label) {
  auto tabs = state.tabs->lock();
  if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
  return browser::window_tabs_snapshot(**tabs, window_label);
}

Result<void> add_active_tab(shell::Application& app, const browser::BrowserState& state,
                            records::BrowserTab record, const std::string& address,
                            const records::ViewBounds& bounds, bool tell_windows, NewTabFocus focus) {
  // The webview is made before the lock is taken, and a failure here leaves the tab list as it
  // was. The record must still be whole at this point, since its id, window and privacy are read
  // from it.
  auto made = browser::create_tab_webview(app, state, record.id, address, bounds, record.is_private,
                                          record.window_label, focus == NewTabFocus::kPage);
  if (!made) return made;
  auto tabs = state.tabs->lock();
  if (!tabs) {
    browser::close_tab_webview(app, record.id);
    return Error(std::string(browser::kBrowserStateUnavailable));
  }
  // Clears the flag on the window's other tabs first, so the record added below is its only active
  // one.
  for (auto& tab : **tabs) {
    if (tab.window_label == record.window_label) tab.active = false;
  }
  record.active = true;
  (*tabs)->push_back(std::move(record));
  if (tell_windows) browser::emit_tabs_changed(app, **tabs);
  return {};
}

Result<void> end_split_holding(shell::Application& app, const browser::BrowserState& state,
                               const std::string& window_label, std::string_view tab_id) {
  auto splits = state.tab_splits->lock();
  if (!splits) return Error(std::string(browser::kBrowserStateUnavailable));
  auto split = (*splits)->find(window_label);
  // A window without a split, or whose split does not hold the tab, counts as success, and no
  // event is sent.
  if (split == (*splits)->end() || !browser::split_partner(split->second, tab_id)) return {};
  (*splits)->erase(split);
  browser::emit_split_changed(app, window_label, std::nullopt);
  return {};
}

}  // namespace zelo::commands

/*
 * Builds one window's snapshot while the tabs lock is held, so the whole answer shows a single
 * state of the list.
 */
#include "commands/tabs/window_snapshot.h"

#include <string>

#include "browser/tabs/tab_records.h"

namespace zelo::commands {

Result<records::TabsSnapshot> window_snapshot(const browser::BrowserState& state,
                                              std::string_view window_label) {
  auto tabs = state.tabs->lock();
  if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
  return browser::window_tabs_snapshot(**tabs, window_label);
}

}  // namespace zelo::commands

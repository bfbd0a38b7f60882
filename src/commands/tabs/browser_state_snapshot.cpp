/*
 * Gives a browser window its own tabs, refusing other callers before the tab list is locked.
 */
#include "commands/tabs/browser_state_snapshot.h"

#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"

namespace zelo::commands {

Result<records::TabsSnapshot> get_browser_state(const std::string& caller,
                                                const browser::BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Browser state is only available to the trusted UI");
  }
  auto held = state.tabs->lock();
  if (!held) return Error(std::string(browser::kBrowserStateUnavailable));
  // Built while `held` still locks the list, so the tabs cannot change halfway through the
  // snapshot.
  return browser::window_tabs_snapshot(**held, caller);
}

}  // namespace zelo::commands

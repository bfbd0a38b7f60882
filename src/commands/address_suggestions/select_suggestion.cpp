/*
 * Turns a click in a suggestions popup into a navigation of the window that owns the popup. The
 * popup's label is the only link to its owner, so the owner is read from it, then its active tab
 * is found and navigated, and the popup is closed last.
 */
#include "commands/address_suggestions/select_suggestion.h"

#include <algorithm>

#include "browser_state/tabs/list/labels.h"
#include "commands/navigation/navigation_commands.h"
#include "url/address.h"

namespace zelo::commands {

Result<void> select_address_suggestion(shell::Application& app, const browser::BrowserState& state,
                                       const std::string& caller, const std::string& url) {
  if (!caller.starts_with(browser::kSuggestionsPopupLabelPrefix)) {
    return Error("Only the address suggestions popup can select a result");
  }
  // What follows the prefix is the owner: "address-suggestions-main" gives "main".
  const std::string owner = caller.substr(browser::kSuggestionsPopupLabelPrefix.size());
  if (!browser::is_trusted_browser_label(owner)) return Error("Invalid browser window");
  if (auto address = url::normalize_address(url); !address) return address.error();

  std::string tab_id;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
    auto active = std::find_if((*tabs)->begin(), (*tabs)->end(), [&](const records::BrowserTab& tab) {
      return tab.window_label == owner && tab.active;
    });
    if (active == (*tabs)->end()) return Error("No active tab is available");
    // The id is copied because `active` points into the locked list; the lock ends with this
    // block, before `navigate` runs.
    tab_id = active->id;
  }
  if (auto navigated = navigate(app, state, owner, tab_id, url); !navigated) return navigated;
  if (auto popup = app.webview(caller)) (void)popup->close();
  return {};
}

}  // namespace zelo::commands

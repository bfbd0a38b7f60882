/*
 * Answers two commands about other browsers, both of which end in an error on every path, which is
 * why they return Error and not a Result. The checks still run in full, so a caller hears about a
 * wrong tab, a refused action or a bad address before it hears that other browsers are
 * unsupported.
 */
#include "commands/page/external_browser.h"

#include <algorithm>
#include <string_view>

#include "browser/guard/page_action_guard.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "url/address.h"

namespace zelo::commands {

using browser::PageActionKind;

Error get_external_browsers(shell::Application& app, const std::string& caller,
                            const browser::BrowserState& state) {
  // Either a browser window's UI or a tab's own webview may ask; any other label is refused before
  // the page-action check.
  if (!browser::is_trusted_browser_label(caller) && !browser::tab_id_of_webview(caller)) {
    return Error("Browser discovery is only available to the trusted browser UI");
  }
  if (auto admitted = browser::check_page_action(app, state, caller, PageActionKind::kQuery); !admitted) {
    return admitted.error();
  }
  return Error(std::string(kOtherBrowsersUnsupported));
}

Error open_in_external_browser(shell::Application& app, const std::string& caller,
                               const browser::BrowserState& state, const std::optional<std::string>& tab_id,
                               const std::optional<std::string>& url) {
  std::string source_tab;
  std::string page_url;
  // An explicit tab id wins over the caller's own tab. A window UI has no tab of its own, so
  // without an id it gets the error below.
  if (tab_id) {
    source_tab = *tab_id;
  } else if (auto own = browser::tab_id_of_webview(caller)) {
    source_tab = std::string(*own);
  } else {
    return Error("The source tab could not be identified");
  }
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
    const bool trusted = browser::is_trusted_browser_label(caller);
    const auto tab = std::find_if((*tabs)->begin(), (*tabs)->end(), [&](const records::BrowserTab& tab) {
      if (tab.id != source_tab) return false;
      // Two callers match a tab: the UI of the window holding it, or the tab's own webview. A page
      // that names another tab's id fails both tests, as does the UI of a different window.
      return (trusted && tab.window_label == caller) || caller == browser::tab_webview_label(tab.id);
    });
    if (tab == (*tabs)->end()) return Error("The requested tab does not belong to this browser window");
    // The URL is copied while the lock is held, because the iterator must not be used once the
    // block ends.
    page_url = tab->url;
  }
  // Ownership is settled first, so a call naming a foreign tab never reaches the page-action
  // check.
  if (auto admitted = browser::check_page_action(app, state, caller, PageActionKind::kOpen); !admitted) {
    return admitted.error();
  }
  // Only the webview's existence matters here, as the tab record alone does not prove it; the
  // webview itself is not used.
  if (auto webview = browser::tab_webview(app, source_tab); !webview) return webview.error();
  // What would be handed over: the link, as the address bar takes it, or
  // else the tab's page; either must be a complete web address.
  if (url) {
    auto address = url::normalize_address(*url);
    if (!address) return address.error();
    // A given link replaces the tab's URL, so the final check covers whichever of the two would be
    // opened.
    page_url = address->href();
  }
  if (auto handed_over = url::check_external_link_url(page_url); !handed_over) return handed_over.error();
  return Error(std::string(kOtherBrowsersUnsupported));
}

}  // namespace zelo::commands

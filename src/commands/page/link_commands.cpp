/*
 * Opens a link in a new tab, in the other half of a split view or in a new window. Both public
 * functions first resolve who is asking, which yields the window and the private flag to use, and
 * ask the page-action guard before they change anything. The split path reuses an existing tab: it
 * rewrites that tab's record, saves the session, lays the webviews out and only then navigates.
 */
#include "commands/page/link_commands.h"

#include <optional>
#include <string_view>

#include "browser/guard/page_action_guard.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/webviews/open_tab.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "commands/tabs/move_tab.h"
#include "session/session_file.h"
#include "url/address.h"

namespace zelo::commands {
namespace {

using browser::PageActionKind;

// Loads the link into the other pane of the calling tab's split view.
Result<void> open_in_other_split(shell::Application& app, const std::string& caller,
                                 const browser::BrowserState& state, const std::string& window_label,
                                 const std::string& url_text) {
  const std::optional<std::string_view> tab_id = browser::tab_id_of_webview(caller);
  if (!tab_id) return Error("Open in other split is only available from a browser page");
  std::string other_tab;
  {
    // The split lock is held for this block only. The partner's id is moved out of it, so the tabs
    // lock further down is never taken while this one is held.
    auto splits = state.tab_splits->lock();
    if (!splits) return Error(std::string(browser::kSplitStateUnavailable));
    auto split = (*splits)->find(window_label);
    std::optional<std::string> partner;
    if (split != (*splits)->end()) partner = browser::split_partner(split->second, *tab_id);
    if (!partner) return Error("This tab is not in a split view");
    other_tab = std::move(*partner);
  }
  // The address is checked before any record changes, so text that is no address leaves the other
  // tab as it was.
  auto url = url::normalize_address(url_text);
  if (!url) return url.error();
  const std::string address = url->href();
  auto webview = app.webview(browser::tab_webview_label(other_tab));
  // Looked up before the record is touched; otherwise a tab without a webview would be marked as
  // loading with nothing to load it.
  if (!webview) return Error("The other split has no page");
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(browser::kBrowserStateUnavailable));
    // The split state and the tab list have separate locks, so the partner may have gone since it
    // was read. The search by window also refuses a tab that is no longer in this one.
    records::BrowserTab* tab = browser::find_tab_in_window(**tabs, other_tab, window_label);
    if (tab == nullptr) return Error("The other split tab no longer exists");
    tab->url = address;
    tab->loading = true;
    browser::emit_tabs_changed(app, **tabs);
  }
  // The tabs lock has been released by now. A save or layout that fails is the answer, and the
  // page is then not navigated.
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  return webview->navigate(address);
}

}  // namespace

Result<void> open_link_in_new_tab(shell::Application& app, const std::string& caller,
                                  const browser::BrowserState& state, const std::string& url,
                                  bool background, bool other_split) {
  auto source = browser::link_request_source(state, caller);
  if (!source) return source.error();
  if (auto admitted = browser::check_page_action(app, state, caller, PageActionKind::kOpen); !admitted) {
    return admitted.error();
  }
  // The split path takes only the window from the source; `background` and the private flag play
  // no part in it.
  if (other_split) return open_in_other_split(app, caller, state, source->window_label, url);
  auto opened =
      browser::open_url_in_new_tab(app, state, url, source->is_private, source->window_label, background);
  if (!opened) return opened.error();
  return {};
}

Result<void> open_link_in_new_window(shell::Application& app, const std::string& caller,
                                     const browser::BrowserState& state, const std::string& url_text) {
  auto source = browser::link_request_source(state, caller);
  if (!source) return source.error();
  // The address is parsed before the guard is asked and before an id is taken, so a malformed one
  // costs neither an open nor a window.
  auto url = url::normalize_address(url_text);
  if (!url) return url.error();
  if (auto admitted = browser::check_page_action(app, state, caller, PageActionKind::kOpen); !admitted) {
    return admitted.error();
  }
  // With 7 as the next id the label is "browser-window-7". The same label names the window and,
  // below, the place for its first tab, so the two must stay equal.
  const std::string label =
      std::string(browser::kBrowserWindowLabelPrefix) + std::to_string(browser::take_next_id(state));
  auto window = app.create_window({.label = label,
                                   .title = std::string(kProductName),
                                   .page = "index.html",
                                   .width = 1200,
                                   .height = 800});
  if (!window) return Error::with_cause("Could not open a new browser window", window.message());
  // The window is forgotten again by the browser-window hook when it closes.
  auto opened = browser::open_url_in_new_tab(app, state, url->href(), source->is_private, label, false);
  // The result of closing is dropped so that the caller learns why the tab could not be opened.
  if (!opened) {
    (void)(*window)->close();
    return opened.error();
  }
  return {};
}

}  // namespace zelo::commands

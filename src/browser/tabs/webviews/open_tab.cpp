/*
 * Opens addresses in new tabs, either directly or for a page that asked for a new window. The
 * webview is created first, then the record is added and announced, then the split is ended for a
 * foreground tab, and last the session is saved and the windows are laid out. Each lock is held in
 * its own block and released before the next step that may lock again.
 */
#include "browser/tabs/webviews/open_tab.h"

#include <algorithm>
#include <iostream>

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "session/session_file.h"
#include "url/address.h"

namespace zelo::browser {

Result<std::string> open_url_in_new_tab(shell::Application& app, const BrowserState& state,
                                        const std::string& url_text, bool is_private,
                                        const std::string& window_label, bool background) {
  auto url = url::normalize_address(url_text);
  if (!url) return url.error();
  const std::string address = url->href();
  // The id is taken before the steps that can fail, so a failed attempt leaves a gap in the
  // numbering.
  const std::string tab_id = "tab-" + std::to_string(take_next_id(state));
  auto bounds = browser_bounds(state, window_label);
  if (!bounds) return bounds.error();
  auto made = create_tab_webview(app, state, tab_id, address, *bounds, is_private, window_label,
                                 !background);
  if (!made) return made.error();
  {
    auto tabs = state.tabs->lock();
    if (!tabs) {
      // The webview already exists but cannot get a record, so it is closed rather than left
      // running without a tab.
      close_tab_webview(app, tab_id);
      return Error(std::string(kBrowserStateUnavailable));
    }
    if (!background) {
      // The old active tabs are cleared under the same lock that adds the new one, so no other
      // holder of `tabs` sees the window between the two states.
      for (auto& tab : **tabs) {
        if (tab.window_label == window_label) tab.active = false;
      }
    }
    records::BrowserTab tab = new_window_tab(tab_id, address, !background, is_private, window_label);
    // `new_window_tab` drops the URL of a private tab; recording the navigation puts the address
    // back into the live record.
    if (is_private) record_tab_navigation(tab, address);
    (*tabs)->push_back(std::move(tab));
    emit_tabs_changed(app, **tabs);
  }
  if (!background) {
    {
      auto splits = state.tab_splits->lock();
      if (!splits) return Error(std::string(kBrowserStateUnavailable));
      (*splits)->erase(window_label);
    }
    emit_split_changed(app, window_label, std::nullopt);
  }
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (auto laid_out = layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  return tab_id;
}

Result<std::string> route_link_to_new_tab(shell::Application& app, const BrowserState& state,
                                          const std::string& source_tab_id,
                                          const std::string& url_text) {
  bool is_private = false;
  std::string window_label;
  {
    // The needed fields are copied out and the lock ends with this block, because
    // `open_url_in_new_tab` locks `tabs` itself and `source` points into the list.
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(kBrowserStateUnavailable));
    const records::BrowserTab* source = find_tab_by_id(**tabs, source_tab_id);
    if (source == nullptr) return Error("The source tab no longer exists");
    is_private = source->is_private;
    window_label = source->window_label;
  }
  auto opened = open_url_in_new_tab(app, state, url_text, is_private, window_label, false);
  if (!opened) return opened.error();
  return window_label;
}

void on_tab_new_window(shell::Application& app, const BrowserState& state,
                       const std::string& tab_id, const std::string& url_text) {
  // The hook has no caller to answer, so the window label is dropped and only a failure is
  // reported.
  auto routed = route_link_to_new_tab(app, state, tab_id, url_text);
  if (!routed) {
    std::cerr << "could not route the requested link to a new browser tab: " << routed.message()
              << "\n";
  }
}

}  // namespace zelo::browser

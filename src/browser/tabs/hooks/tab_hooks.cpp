/*
 * Carries a webview's load and title reports into the tab's record, then on to the windows, the
 * saved session and the history. Both hooks change the record and send the list under the tab
 * lock, copy out what the history needs, and call the session and history code only after the lock
 * is released.
 */
#include "browser/tabs/hooks/tab_hooks.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "browser/history/history_service.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/scripts/tab_scripts.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "session/coalesced_save.h"
#include "text/white_space.h"

namespace zelo::browser {

using records::BrowserTab;

namespace {

// The colon belongs to the prefix, so "httpx:" does not pass. The comparison is case-sensitive and
// relies on a lower-case scheme.
bool is_http_url(std::string_view url) {
  return url.starts_with("http:") || url.starts_with("https:");
}

// Null when the label holds no tab id or the tab is gone. The pointer leads into the list, so use
// it only while the lock is held.
BrowserTab* find_webview_tab(std::vector<BrowserTab>& tabs, const shell::Webview& webview) {
  auto tab_id = tab_id_of_webview(webview.label());
  return tab_id ? find_tab_by_id(tabs, *tab_id) : nullptr;
}

// What a finished load leaves for the history: the page's URL and title.
struct Visit {
  std::string url;
  std::string title;
};

}  // namespace

bool check_tab_navigation(const std::string& url) { return is_http_url(url); }

void on_tab_page_load(shell::Application& app, const BrowserState& state, shell::Webview& webview,
                      const std::string& url, shell::LoadPhase phase) {
  const bool finished = phase == shell::LoadPhase::kFinished;
  if (finished) {
    (void)webview.evaluate_script(context_menu_flag_script(state.custom_context_menu_enabled->load()),
                                  shell::ScriptWorld::kPage);
  }
  // Stays empty for a load that only started, a private tab or a page that is not http(s), and
  // then nothing is recorded.
  std::optional<Visit> visit;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return;
    BrowserTab* tab = find_webview_tab(**tabs, webview);
    if (tab == nullptr) return;
    if (is_http_url(url)) {
      tab->loading = !finished;
      tab->url = url;
      if (finished) {
        record_tab_navigation(*tab, url);
        // The title is whatever the record holds now, possibly still the one from before this
        // load; a later title report goes to the history through `update_history_title`.
        if (!tab->is_private) visit = Visit{tab->url, tab->title};
      }
    } else {
      // The record keeps its last http(s) URL, so a page such as about:blank does not replace it.
      tab->loading = false;
    }
    emit_tabs_changed(app, **tabs);
  }
  (void)session::save_session_soon(app, state);
  if (visit) browser::record_history_visit(app, state, visit->url, visit->title);
}

void on_tab_title_changed(shell::Application& app, const BrowserState& state,
                          shell::Webview& webview, const std::string& title) {
  std::optional<std::string> page_url;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return;
    BrowserTab* tab = find_webview_tab(**tabs, webview);
    if (tab == nullptr) return;
    // A title of spaces shows as the default title in the tab, yet the history below still
    // receives the spaces.
    const bool blank = text::trim_white_space(title).empty();
    tab->title = blank ? std::string(kNewTabTitle) : title;
    if (!tab->is_private) page_url = tab->url;
    emit_tabs_changed(app, **tabs);
  }
  (void)session::save_session_soon(app, state);
  if (page_url) browser::update_history_title(app, state, *page_url, title);
}

}  // namespace zelo::browser

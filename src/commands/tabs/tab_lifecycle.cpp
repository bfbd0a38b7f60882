/*
 * Creates, closes and reopens tabs for the browser window whose label is the caller. Each command
 * first refuses callers that are not trusted browser labels, then changes the shared lists in
 * `state` under short-lived locks, and afterwards saves the session and lays out the webviews. New
 * tabs go through `add_active_tab`, which makes the webview before the record. Closing the last
 * tab of a window runs on into `create_tab`, so the window is left with a blank one. The answer is
 * read from the tab list at the end, under a fresh lock.
 */
#include "commands/tabs/tab_lifecycle.h"

#include <algorithm>
#include <optional>

#include "browser/guard/page_action_guard.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "commands/tabs/tab_steps.h"
#include "session/session_file.h"
#include "url/address.h"

namespace zelo::commands {

using browser::BrowserState;
using records::BrowserTab;
using records::TabsSnapshot;

namespace {

constexpr std::string_view kBlankPage = "about:blank";

Error state_unavailable() { return Error(std::string(browser::kBrowserStateUnavailable)); }

// Builds the id from the shared counter: a counter value of 7 gives "tab-7". Reopened tabs draw
// from it as well, so they do not get their old id back.
std::string next_tab_id(const BrowserState& state) {
  return "tab-" + std::to_string(browser::take_next_id(state));
}

}  // namespace

Result<TabsSnapshot> create_tab(shell::Application& app, const std::string& caller,
                                const BrowserState& state, bool is_private) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be created from the trusted browser UI");
  }
  const std::string tab_id = next_tab_id(state);
  auto bounds = browser::browser_bounds(state, caller);
  if (!bounds) return bounds.error();
  // The blank page does not take the keyboard: the UI focuses its address
  // field for the new tab, and a page holding the keyboard would swallow what
  // the person types there.
  auto added = add_active_tab(app, state, browser::new_window_tab(tab_id, "", true, is_private, caller),
                              std::string(kBlankPage), *bounds, true, NewTabFocus::kStaysWhere);
  if (!added) return added.error();
  {
    // The guard lives only in this block, so the split lock is free again before the UI is told
    // and the session saved. Erasing a label that has no split does nothing.
    auto splits = state.tab_splits->lock();
    if (!splits) return state_unavailable();
    (*splits)->erase(caller);
  }
  browser::emit_split_changed(app, caller, std::nullopt);
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  return window_snapshot(state, caller);
}

Result<TabsSnapshot> close_tab(shell::Application& app, const std::string& caller,
                               const BrowserState& state, const std::string& tab_id) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be closed from the trusted browser UI");
  }
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    auto& list = **tabs;
    // Both the id and the window must match, so a window cannot close a tab that belongs to
    // another one.
    auto closing = std::find_if(list.begin(), list.end(), [&](const BrowserTab& tab) {
      return tab.id == tab_id && tab.window_label == caller;
    });
    if (closing == list.end()) return Error("That tab no longer exists");
    // Counts the window's own tabs in front of the closing one, since the list mixes the tabs of
    // several windows. It must be computed before the erase, which invalidates `closing`.
    const auto position = static_cast<std::size_t>(
        std::count_if(list.begin(), closing, [&](const BrowserTab& tab) { return tab.window_label == caller; }));
    const bool was_active = closing->active;
    std::optional<records::SessionTab> closed;
    // The copy is made while the record still exists. A private tab leaves `closed` empty and so
    // never reaches the recently closed list.
    if (!closing->is_private) closed = browser::clone_session_tab(*closing);

    // Taken while `tabs` is held; code that needs both locks must keep this order, or two threads
    // could block each other. It also comes before the erase, so an unusable lock leaves the tab
    // list unchanged.
    auto recently_closed = state.recently_closed->lock();
    if (!recently_closed) return state_unavailable();
    if (closed) browser::push_recently_closed(**recently_closed, std::move(*closed));
    list.erase(closing);

    if (was_active) {
      std::vector<BrowserTab*> window_tabs;
      for (auto& tab : list) {
        if (tab.window_label == caller) window_tabs.push_back(&tab);
      }
      // After the erase, the old position names the next tab. With A, B, C and B closed, position
      // 1 is now C; with C closed, position 2 is cut to 1, which is B.
      if (!window_tabs.empty()) window_tabs[std::min(position, window_tabs.size() - 1)]->active = true;
    }
  }
  // The gate's lock is never taken while a state lock is held.
  browser::clear_rate_limits(state, tab_id);
  // Runs before the layout below, so the stored split no longer names the closed tab when the
  // webviews are laid out.
  if (auto ended = end_split_holding(app, state, caller, tab_id); !ended) return ended.error();
  browser::close_tab_webview(app, tab_id);
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    const bool window_empty = std::none_of((*tabs)->begin(), (*tabs)->end(),
                                           [&](const BrowserTab& tab) { return tab.window_label == caller; });
    if (window_empty) {
      // `create_tab` takes the `tabs` lock itself, so this guard has to be released first. It also
      // saves, lays out and answers, which is why nothing below runs in this case. The replacement
      // tab is not private, even when the closed one was.
      tabs.reset();
      return create_tab(app, caller, state, false);
    }
  }
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  auto tabs = state.tabs->lock();
  if (!tabs) return state_unavailable();
  browser::emit_tabs_changed(app, **tabs);
  return browser::window_tabs_snapshot(**tabs, caller);
}

Result<TabsSnapshot> reopen_closed_tab(shell::Application& app, const std::string& caller,
                                       const BrowserState& state) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be reopened from the trusted browser UI");
  }
  records::SessionTab entry;
  {
    auto recently_closed = state.recently_closed->lock();
    if (!recently_closed) return state_unavailable();
    if ((*recently_closed)->empty()) return Error("There are no recently closed tabs");
    // Only copied here: the entry stays on the list until the tab is really open, so a failure in
    // between does not lose it.
    entry = (*recently_closed)->front();
  }
  // Takes the entry read above off the list, wherever it stands now; an
  // entry another command already took is not replaced by a neighbour.
  const auto take_entry_off = [&]() -> Result<void> {
    auto recently_closed = state.recently_closed->lock();
    if (!recently_closed) return state_unavailable();
    auto found = std::find(( *recently_closed)->begin(), (*recently_closed)->end(), entry);
    if (found != (*recently_closed)->end()) (*recently_closed)->erase(found);
    return {};
  };

  std::string address(kBlankPage);
  // An entry without a URL reopens as the blank page. Otherwise the webview loads the normalized
  // address, while the record keeps the URL as it was stored.
  if (!entry.url.empty()) {
    auto url = url::normalize_address(entry.url);
    if (!url) {
      (void)take_entry_off();
      (void)session::save_session(app, state);
      return url.error();
    }
    address = url->href();
  }
  auto bounds = browser::browser_bounds(state, caller);
  if (!bounds) return bounds.error();
  const std::string tab_id = next_tab_id(state);
  BrowserTab tab = browser::new_window_tab(tab_id, entry.url, true, false, caller);
  tab.title = entry.title;
  tab.zoom = entry.zoom;
  // The windows are not told yet; the single event is sent at the end, once zoom and layout are
  // settled.
  auto added = add_active_tab(app, state, std::move(tab), address, *bounds, false, NewTabFocus::kPage);
  if (!added) return added.error();
  if (auto taken = take_entry_off(); !taken) return taken.error();
  // The record already carries the zoom, but the new webview has to be given it separately.
  if (auto webview = app.webview(browser::tab_webview_label(tab_id))) {
    if (auto zoomed = webview->set_zoom(entry.zoom); !zoomed) return zoomed.error();
  }
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  auto tabs = state.tabs->lock();
  if (!tabs) return state_unavailable();
  browser::emit_tabs_changed(app, **tabs);
  return browser::window_tabs_snapshot(**tabs, caller);
}

}  // namespace zelo::commands

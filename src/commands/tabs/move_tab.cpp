/*
 * Moves a tab between windows in steps: check and copy the record, open the window, close the old
 * webview, change the tab list, create the new webview, then restore the zoom, end the split,
 * announce, save and lay out. MoveUndo notes how far the move has come, and failures from closing
 * the old webview up to creating the new one return through it. The tab list is locked only for
 * short stretches, so the tab may close in between and is looked up again.
 */
#include "commands/tabs/move_tab.h"

#include <algorithm>
#include <optional>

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

namespace {

Error state_unavailable() { return Error(std::string(browser::kBrowserStateUnavailable)); }

// Makes `tab_id` the window's only active tab, or, when the window has no
// such tab, its first tab.
void activate_in_window(std::vector<BrowserTab>& tabs, const std::string& window_label,
                        const std::string& tab_id) {
  // Checked beforehand because the loop must know whether to match the id or fall back to the
  // first tab.
  const bool present = std::any_of(tabs.begin(), tabs.end(), [&](const BrowserTab& tab) {
    return tab.id == tab_id && tab.window_label == window_label;
  });
  bool first = true;
  for (auto& tab : tabs) {
    if (tab.window_label != window_label) continue;
    // Each tab of the window is written, so exactly one ends up active if the window has tabs;
    // other windows are left alone.
    tab.active = present ? tab.id == tab_id : first;
    first = false;
  }
}

// What a failed move undoes, step by step as the move went.
struct MoveUndo {
  // These are references to the arguments of move_tab_to_new_window, so the undo must not outlive
  // that call.
  shell::Application& app;
  const BrowserState& state;
  const std::string& tab_id;
  const std::string& source_window;
  std::string new_window{};
  std::string previously_active{};  // the source window's active tab before the move
  std::string address{};            // the tab's page, normalised
  bool webview_closed = false;
  bool record_moved = false;

  // Puts the tab back into the source window with a webview, restores the
  // source window's active tab and closes the new window.
  Error operator()(Error failure) const {
    std::optional<bool> tab_private;  // set while the tab still exists
    // Takes the tab list lock, so callers must have released theirs before they invoke the undo.
    if (auto tabs = state.tabs->lock()) {
      if (BrowserTab* tab = browser::find_tab_by_id(**tabs, tab_id)) {
        tab->window_label = source_window;
        tab_private = tab->is_private;
      }
      if (record_moved) {
        // With no earlier active tab the returned tab is chosen; if that one has closed too,
        // activate_in_window falls back to the window's first tab.
        activate_in_window(**tabs, source_window,
                           previously_active.empty() ? tab_id : previously_active);
      }
    }
    if (webview_closed) {
      // Clears whatever webview the tab has now, before one for the same tab id is created in the
      // source window.
      browser::close_tab_webview(app, tab_id);
      auto bounds = browser::browser_bounds(state, source_window);
      // A tab that has closed meanwhile leaves `tab_private` unset and gets no webview.
      if (tab_private && bounds) {
        (void)browser::create_tab_webview(app, state, tab_id, address, *bounds, *tab_private,
                                          source_window, true);
      }
    }
    if (auto window = app.window(new_window)) (void)window->close();
    // Before the record moved, the UI and the session file saw no change, so there is nothing to
    // announce or save.
    if (record_moved) {
      if (auto tabs = state.tabs->lock()) browser::emit_tabs_changed(app, **tabs);
      (void)session::save_session(app, state);
      (void)browser::layout_tab_webviews(app, state);
    }
    // Handed back unchanged, so a call site can undo and report in one return; failures of the
    // undo steps themselves are dropped.
    return failure;
  }
};

}  // namespace

Result<std::string> move_tab_to_new_window(shell::Application& app, const std::string& caller,
                                           const BrowserState& state, const std::string& tab_id) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be moved from a browser window");
  }
  BrowserTab moved;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    const BrowserTab* tab = browser::find_tab_in_window(**tabs, tab_id, caller);
    if (tab == nullptr) return Error("That tab no longer exists in this window");
    // A copy, because the lock ends with this block and the list may change while the window is
    // being opened.
    moved = *tab;
  }
  if (moved.url.empty()) return Error("Load a page in this tab before moving it to a new window");
  // The page must open again before anything changes, so a page that
  // cannot be opened leaves no window behind.
  auto url = url::normalize_address(moved.url);
  if (!url) return url.error();

  MoveUndo undo{.app = app,
                .state = state,
                .tab_id = tab_id,
                .source_window = caller,
                .new_window = std::string(browser::kBrowserWindowLabelPrefix) +
                              std::to_string(browser::take_next_id(state)),
                .address = url->href()};
  auto window = app.create_window({.label = undo.new_window,
                                   .title = moved.title.empty() ? std::string(kProductName) : moved.title,
                                   .page = "index.html",
                                   .width = 1200,
                                   .height = 800});
  // Nothing has been changed yet, so this failure needs no undo.
  if (!window) return Error::with_cause("Could not open a new browser window", window.message());

  if (auto webview = app.webview(browser::tab_webview_label(tab_id))) {
    if (auto closed = webview->close(); !closed) {
      return undo(Error::with_cause("Could not detach the tab from its current window", closed.message()));
    }
    // Set only after a successful close; a tab that had no webview gets none from the undo.
    undo.webview_closed = true;
  }
  moved.window_label = undo.new_window;
  moved.active = true;
  bool tab_closed = false;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return undo(state_unavailable());
    // Must be read before the loop below clears the active flags, or the undo could not restore
    // them.
    for (const auto& tab : **tabs) {
      if (tab.window_label == caller && tab.active) {
        undo.previously_active = tab.id;
        break;
      }
    }
    // Set even if the tab turns out to be gone, so that the undo still repairs the active tab and
    // tells the UI.
    undo.record_moved = true;
    if (BrowserTab* tab = browser::find_tab_by_id(**tabs, tab_id)) {
      *tab = moved;
      // The moved record already carries the new label, so these steps touch only the tabs left
      // behind. With A, B and C open and B moved, A becomes active and C does not; if B was the
      // only tab, none is left to activate.
      for (auto& each : **tabs) {
        if (each.window_label == caller) each.active = false;
      }
      auto first = std::find_if((*tabs)->begin(), (*tabs)->end(),
                                [&](const BrowserTab& each) { return each.window_label == caller; });
      if (first != (*tabs)->end()) first->active = true;
    } else {
      tab_closed = true;
    }
  }
  // The undo takes the tab list itself.
  if (tab_closed) return undo(Error("The tab closed while it was being moved"));
  auto bounds = browser::browser_bounds(state, undo.new_window);
  if (!bounds) return undo(bounds.error());
  auto made = browser::create_tab_webview(app, state, tab_id, undo.address, *bounds, moved.is_private,
                                          undo.new_window, true);
  if (!made) return undo(Error::with_cause("Could not attach the tab to the new window", made.message()));

  if (auto webview = app.webview(browser::tab_webview_label(tab_id))) {
    // The webview is a new one, so the tab's zoom is applied to it from the copied record.
    if (auto zoomed = webview->set_zoom(moved.zoom); !zoomed) return zoomed.error();
  }
  if (auto ended = end_split_holding(app, state, caller, tab_id); !ended) return ended.error();
  {
    // The lock covers only the event and is released before the session is saved and the layout
    // runs.
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    browser::emit_tabs_changed(app, **tabs);
  }
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  return undo.new_window;
}

}  // namespace zelo::commands

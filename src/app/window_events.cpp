/*
 * Keeps per-window state in step with the windows themselves. Focus changes only refresh the
 * menu's marks, while destruction drops the stored position and, for a further browser window,
 * also its tabs and split. Forgetting a window changes the shared lists first and saves the
 * session last, so the saved state reflects the removal.
 */
#include "app/window_events.h"

#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "menu/tab_position_menu.h"
#include "session/session_file.h"

namespace zelo::app {

void on_window_event(shell::Application& app, const menu::TabPositionMenuState& positions,
                     const shell::WindowEvent& event) {
  if (!browser::is_trusted_browser_label(event.label)) return;
  switch (event.kind) {
    case shell::WindowEvent::Kind::kFocused:
      (void)menu::update_tab_position_menu(app, positions.position_for(event.label));
      break;
    case shell::WindowEvent::Kind::kDestroyed:
      positions.forget(event.label);
      break;
    case shell::WindowEvent::Kind::kUnfocused:
      break;
  }
}

void on_browser_window_destroyed(shell::Application& app, const browser::BrowserState& state,
                                 std::string_view label, const shell::WindowEvent& event) {
  if (event.kind == shell::WindowEvent::Kind::kDestroyed && event.label == label) {
    forget_browser_window(app, state, label);
  }
}

void forget_browser_window(shell::Application& app, const browser::BrowserState& state,
                           std::string_view label) {
  // The popup's label is derived from its window's label, so it can be found after that window has
  // gone.
  const std::string popup = std::string(browser::kSuggestionsPopupLabelPrefix) + std::string(label);
  if (std::shared_ptr<shell::Window> window = app.window(popup)) (void)window->close();

  if (auto tabs = state.tabs->lock()) {
    // Collected before the removal below, which would leave nothing to remember.
    std::vector<records::BrowserTab> closing = browser::collect_window_tabs(**tabs, label);
    if (auto recently_closed = state.recently_closed->lock()) {
      // Walks backwards because each push goes to the front: tabs A, B, C are pushed as C, B, A,
      // which leaves A first.
      for (auto tab = closing.rbegin(); tab != closing.rend(); ++tab) {
        if (!tab->is_private) {
          browser::push_recently_closed(**recently_closed, browser::clone_session_tab(*tab));
        }
      }
    }
    browser::remove_window_tabs(**tabs, label);
    browser::emit_tabs_changed(app, **tabs);
  }

  // Carries the answer out of the locked block, so the split event is sent after the lock is
  // released and only if a split was erased.
  bool had_split = false;
  if (auto splits = state.tab_splits->lock()) {
    had_split = (*splits)->erase(std::string(label)) > 0;
  }
  if (had_split) browser::emit_split_changed(app, label, std::nullopt);

  (void)session::save_session(app, state);
}

}  // namespace zelo::app

/*
 * Connects a tab's key presses to actions of its window. The key handler only looks the key up and
 * answers whether it is taken, while the action itself runs later as a task, so the key press
 * never waits for zooming, focus or events.
 */
#include "browser/shortcuts/browser_shortcuts.h"

#include <memory>

#include "browser_state/events/event_names.h"
#include "browser/shortcuts/shortcut_table.h"
#include "browser/tabs/layout/zoom_action.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "json/writer.h"

namespace zelo::browser {

Result<void> install_browser_shortcuts(shell::Application& app, const BrowserState& state,
                                       std::string_view webview_label, std::string window_label) {
  std::shared_ptr<shell::Webview> webview = app.webview(webview_label);
  if (!webview) return Error(std::string(kWebsiteViewUnavailable));
  // The handler outlives this call, so it owns copies of the state and the label; the application
  // is held by reference and must outlive the webview.
  return webview->set_key_handler(
      [&app, state, window_label = std::move(window_label)](const shell::KeyPress& key) {
        const std::optional<std::string_view> action =
            shortcut_action(key.virtual_key, key.ctrl, key.shift, key.alt);
        if (!action) return false;
        app.tasks().spawn([&app, state, window_label, action = std::string(*action)] {
          run_shortcut_action(app, state, window_label, action);
        });
        // The page loses the key even if the action later fails.
        return true;
      });
}

void run_shortcut_action(shell::Application& app, const BrowserState& state,
                         const std::string& window_label, std::string_view action) {
  // Returns before the focus step, so zooming leaves the keyboard focus where it is.
  if (action.starts_with("zoom-")) {
    (void)apply_zoom_action(app, state, action, window_label);
    return;
  }
  if (shortcut_focuses_ui(action)) {
    if (std::shared_ptr<shell::Webview> ui = app.webview(window_label)) (void)ui->focus();
  }
  if (action == "settings") {
    (void)app.emit_to(window_label, kOpenSettingsEvent, "null");
    return;
  }
  std::string payload;
  json::append_string(payload, action);
  (void)app.emit_to(window_label, kShortcutEvent, std::move(payload));
}

}  // namespace zelo::browser

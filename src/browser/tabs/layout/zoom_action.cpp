/*
 * Steps or resets the zoom of a window's active tab. The new value goes into the tab record first,
 * then to the webview, and the session is saved only if both went well.
 */
#include "browser/tabs/layout/zoom_action.h"

#include <algorithm>

#include "browser_state/tabs/list/labels.h"
#include "session/session_file.h"

namespace zelo::browser {

double zoom_after(double zoom, std::string_view action) {
  // From 2.95 a step in gives 3.05, which is cut to 3.0.
  if (action == "zoom-in") return std::min(zoom + kZoomStep, kMaxZoom);
  if (action == "zoom-out") return std::max(zoom - kZoomStep, kMinZoom);
  return kDefaultZoom;
}

Result<void> apply_zoom_action(shell::Application& app, const BrowserState& state,
                               std::string_view action, std::string_view window_label) {
  Result<void> outcome;
  app.run_on_main([&] {
    auto tabs = state.tabs->lock();
    if (!tabs) {
      outcome = Error(std::string(kBrowserStateUnavailableShort));
      return;
    }
    auto tab = std::find_if((*tabs)->begin(), (*tabs)->end(), [&](const records::BrowserTab& each) {
      return each.active && each.window_label == window_label;
    });
    if (tab == (*tabs)->end()) {
      outcome = Error("No active tab");
      return;
    }
    tab->zoom = zoom_after(tab->zoom, action);
    // Without a webview `outcome` stays a success, so the recorded zoom is still saved.
    if (auto webview = app.webview(tab_webview_label(tab->id))) outcome = webview->set_zoom(tab->zoom);
  });
  if (!outcome) return outcome;
  (void)session::save_session(app, state);
  return {};
}

}  // namespace zelo::browser

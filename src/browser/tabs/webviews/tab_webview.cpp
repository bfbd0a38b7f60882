/*
 * Creates and closes the webviews of tabs. Creation checks its preconditions, fills one settings
 * object with place, scripts and hooks, hands it to the window, and then installs the shortcuts on
 * the finished webview. The hooks pass page events on to the tab handlers for as long as the
 * webview lives.
 */
#include "browser/tabs/webviews/tab_webview.h"

#include "browser/downloads/download_capture.h"
#include "browser/shortcuts/browser_shortcuts.h"
#include "browser/tabs/hooks/tab_hooks.h"
#include "browser_state/tabs/list/labels.h"
#include "browser/tabs/webviews/open_tab.h"
#include "browser/tabs/scripts/tab_scripts.h"

namespace zelo::browser {
namespace {

// Written as a test for `>= 1` because every comparison with NaN is false, so NaN also becomes 1;
// `std::max(length, 1.0)` would return the NaN.
double at_least_one(double length) { return length >= 1 ? length : 1; }

// The hooks outlive this call: `state` and `tab_id` are captured by copy, while `app` is captured
// by reference and must outlive the webview.
shell::WebviewHooks tab_webview_hooks(shell::Application& app, const BrowserState& state,
                                      const std::string& tab_id) {
  shell::WebviewHooks hooks;
  hooks.navigation = check_tab_navigation;
  hooks.page_load = [&app, state](shell::Webview& webview, const std::string& url,
                                  shell::LoadPhase phase) {
    on_tab_page_load(app, state, webview, url, phase);
  };
  hooks.title_changed = [&app, state](shell::Webview& webview, const std::string& title) {
    on_tab_title_changed(app, state, webview, title);
  };
  // This hook is given only the URL, so the tab id is captured to find the source tab.
  hooks.new_window = [&app, state, tab_id](const std::string& url) {
    on_tab_new_window(app, state, tab_id, url);
  };
  hooks.download = [&app, state](shell::Webview& webview, shell::DownloadEvent& event) {
    return on_tab_download(app, state, webview, event);
  };
  return hooks;
}

}  // namespace

Result<void> create_tab_webview(shell::Application& app, const BrowserState& state,
                                const std::string& tab_id, std::string url,
                                const records::ViewBounds& bounds, bool is_private,
                                const std::string& window_label, bool focus, FirstLoad first_load) {
  auto window = app.window(window_label);
  if (!window) return Error(std::string(kBrowserWindowUnavailable));
  // The lock is only tested and is released at the end of this statement, before any webview is
  // made.
  if (!state.filter_settings->lock()) return Error(std::string(kFilterSettingsUnavailable));

  shell::WebviewSettings settings;
  settings.label = tab_webview_label(tab_id);
  settings.url = std::move(url);
  settings.bounds = {bounds.x, bounds.y, at_least_one(bounds.width), at_least_one(bounds.height)};
  settings.private_mode = is_private;
  settings.focus = focus;
  settings.load_after_window_ui = first_load == FirstLoad::kAfterWindowUi;
  // The setting is read once here and written into the script text, so a later change does not
  // alter this webview's start scripts.
  settings.scripts = tab_document_start_scripts(state.custom_context_menu_enabled->load());
  settings.hooks = tab_webview_hooks(app, state, tab_id);
  // `settings` is moved away here, which is why the label is built again below.
  auto made = window->create_child_webview(std::move(settings));
  if (!made) return made.error();
  // Last: the browser's shortcut keys, taken from the page for this window.
  return install_browser_shortcuts(app, state, tab_webview_label(tab_id), window_label);
}

void close_tab_webview(shell::Application& app, const std::string& tab_id) {
  if (auto webview = app.webview(tab_webview_label(tab_id))) (void)webview->close();
}

}  // namespace zelo::browser

/*
 * Handles what a page reports about its own tab and the context-menu switch for open tabs. The two
 * page reports derive the tab from the caller's webview label, so a page can speak only for
 * itself; the switch demands the trusted UI instead. Tab records are changed under the tabs lock,
 * and the change event is sent while it is still held, so it describes exactly the list just
 * written. Saving and layout come after the lock is released.
 */
#include "commands/page/page_requests.h"

#include <optional>
#include <string_view>

#include "browser_state/events/event_names.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/scripts/tab_scripts.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "session/coalesced_save.h"
#include "session/session_file.h"
#include "url/address.h"
#include "url/url.h"

namespace zelo::commands {
namespace {

Error state_unavailable() { return Error(std::string(browser::kBrowserStateUnavailable)); }

// Scheme, host and port must all agree: one host over http and over https gives two origins, as do
// ports 443 and 8443.
bool same_origin(const url::Origin& a, const url::Origin& b) {
  // An opaque origin equals only itself, and no two parsed URLs share one.
  return !a.opaque && !b.opaque && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

}  // namespace

Result<void> sync_page_url(shell::Application& app, const std::string& caller,
                           const browser::BrowserState& state, const std::string& url_text,
                           const std::string& kind) {
  const std::optional<std::string_view> tab_id = browser::tab_id_of_webview(caller);
  if (!tab_id) return Error("Page URL updates are only available from browser pages");
  auto webview = app.webview(caller);
  if (!webview) return Error(std::string(browser::kWebsiteViewUnavailable));
  // The comparison uses the address the webview reports, not the tab's record, which earlier calls
  // of this function have rewritten.
  const std::string current_text = webview->url();
  auto url = url::normalize_address(url_text);
  if (!url) return url.error();
  // Only the part before the query is parsed. Scheme, host and port lie in that part, so the
  // comparison loses nothing. An address that does not parse is refused like a foreign origin.
  auto current = url::parse(url::before_query(current_text));
  if (!current || !same_origin(current->origin(), url->origin())) {
    return Error("Page URL updates must stay on the current origin");
  }
  if (kind != "push" && kind != "replace" && kind != "traverse") return Error("Invalid page URL update type");
  std::string address = url->href();
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    records::BrowserTab* tab = browser::find_tab_by_id(**tabs, *tab_id);
    if (tab == nullptr) return Error("That tab no longer exists");
    // The normalized form is compared, so another spelling of the stored address also counts as no
    // change.
    if (tab->url == address) return {};
    // `push` and `traverse` share the else branch; the check above has ruled out other kinds.
    if (kind == "replace") {
      browser::replace_tab_navigation(*tab, std::move(address));
    } else {
      browser::record_tab_navigation(*tab, std::move(address));
    }
    browser::emit_tabs_changed(app, **tabs);
  }
  // A page may push addresses in a loop: its saves are coalesced into one
  // prompt write of the latest state.
  (void)session::save_session_soon(app, state);
  return {};
}

Result<void> focus_browser_tab(shell::Application& app, const std::string& caller,
                               const browser::BrowserState& state, bool pointer_down) {
  const std::optional<std::string_view> tab_id = browser::tab_id_of_webview(caller);
  if (!tab_id) return Error("Only browser pages can request focus");
  // The result holds an optional window label: an error means the lookup failed, an empty optional
  // that the tab is not on screen.
  auto window = browser::is_tab_on_screen(state, *tab_id);
  if (!window) return window.error();
  if (!*window) return Error("Only a tab that is on screen can take focus");
  const std::string& window_label = **window;
  if (!browser::is_window_focused(app, window_label)) {
    return Error("Only a tab in the focused browser window can take focus");
  }
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    // Keeps one active tab in this window: if A was active and B calls, A becomes false and B
    // true. Tabs of other windows keep their flags.
    for (auto& tab : **tabs) {
      if (tab.window_label == window_label) tab.active = tab.id == *tab_id;
    }
    browser::emit_tabs_changed(app, **tabs);
  }
  // A command's save is written before it answers, and its failure is the
  // answer.
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (pointer_down) (void)app.emit_to(window_label, browser::kPagePointerDownEvent, "null");
  return browser::layout_tab_webviews(app, state);
}

Result<void> set_page_context_menu_enabled(shell::Application& app, const std::string& caller,
                                           const browser::BrowserState& state, bool enabled) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Page context-menu settings are only available to the trusted browser UI");
  }
  state.custom_context_menu_enabled->store(enabled);
  // If the lock fails, the caller gets an error although the stored setting has already changed.
  auto tabs = state.tabs->lock();
  if (!tabs) return state_unavailable();
  const std::string script = browser::context_menu_flag_script(enabled);
  for (const auto& tab : **tabs) {
    // A tab without a webview is skipped, and a script that cannot be run is ignored, so one tab
    // cannot keep the others from being switched. The script runs in the page's own world because
    // the flag is a page global.
    if (auto webview = app.webview(browser::tab_webview_label(tab.id))) {
      (void)webview->evaluate_script(script, shell::ScriptWorld::kPage);
    }
  }
  return {};
}

}  // namespace zelo::commands

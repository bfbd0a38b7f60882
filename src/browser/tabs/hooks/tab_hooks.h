#pragma once

// What a tab's webview reports about its page, kept in step with the tab's
// record: which navigations may start, the start and end of each load, the
// document title. The shell calls these on the main thread; the new-window
// hook, which opens a tab, lives with the tab opening (webviews/).
//
// A webview belongs to the tab whose "page-" + id is its label. A hook whose
// tab is gone (closed meanwhile) or whose tab list is poisoned changes
// nothing.

#include <string>

#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::browser {

// Only http and https pages may load in a tab; every other scheme (about,
// data, file, blob, javascript, custom schemes) is cancelled. The URL arrives
// parsed, its scheme in lower case.
bool check_tab_navigation(const std::string& url);

// A load started or finished. A finished load first brings the page's
// context-menu flag up to date. For an http(s) page the record takes the
// URL and the loading flag, and a finished load enters the back/forward list;
// any other page only clears the loading flag. Every windows' UI hears of it,
// the session is saved soon, and a finished load of a tab that is not
// private is recorded in the history with the title the tab shows then.
void on_tab_page_load(shell::Application& app, const BrowserState& state, shell::Webview& webview,
                      const std::string& url, shell::LoadPhase phase);

// The document title changed: the tab shows it, or "New Tab" when it is
// blank; the UI hears of it, the session is saved soon, and the history
// entry of the page (not for a private tab) gets the title as received.
void on_tab_title_changed(shell::Application& app, const BrowserState& state,
                          shell::Webview& webview, const std::string& title);

}  // namespace zelo::browser

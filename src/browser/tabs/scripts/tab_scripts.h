#pragma once

// The scripts of website tabs: the six that run at the start of every
// document of a tab's main frame, in their order, and the find script the
// find command runs in a tab. Their texts live beside this file
// (scripts/*.js) and are compiled into the program.
//
// Page globals they set in each top-level document:
//   window.__ZELO_TEST_ERRORS__                  every page error as text
//   window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__  whether the browser's menu replaces the engine's
//   window.__ZELO_LINK_HOOK__                    true once a click reached the document
//   window.__ZELO_LINK_RESULT__                  "pending", "opened" or the last link error

#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace zelo::browser {

std::string_view error_capture_script();
std::string_view focus_hook_script();
// "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = true;" (or false): injected
// at creation, run again after every finished load and whenever the setting
// changes.
std::string context_menu_flag_script(bool enabled);
std::string_view context_menu_script();
std::string_view link_hook_script();
std::string_view url_sync_script();

// The six document-start scripts of a new tab webview, in their order, each
// in the page's world and in the main frame only; the context-menu flag
// carries the setting as it is now.
std::vector<shell::DocumentStartScript> tab_document_start_scripts(bool context_menu_enabled);

// A script that counts the matches of `query` on the page, selects the next
// one (the previous one when `backwards`) and evaluates to the count. The
// query is written into the script as a JSON string literal, so any text is
// safe to pass.
std::string find_in_page_script(std::string_view query, bool backwards);

}  // namespace zelo::browser

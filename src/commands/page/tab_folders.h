#pragma once

// Tab folders for pages. The back end keeps no folders: the UI keeps its tab
// tree in its local storage, so a page's context menu asks the UI of its
// window for the folders (at most 3 s) and may open a link into one of them.
// Both commands answer through `done` later, on a worker of the task run
// time; no thread waits for the UI in between.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/page_payloads.h"
#include "shell/shell.h"

namespace zelo::commands {

using TabFolders = std::vector<records::TabFolderMenuEntry>;
using TabFoldersHandler = std::function<void(Result<TabFolders>)>;

// The local-storage key under which a window's UI keeps its tab tree:
// "browser.tabTree" for `main`, whose tree the next start restores, and
// "browser.tabTree." followed by the label for every other window.
std::string tab_tree_storage_key(std::string_view window_label);

// The script evaluated in a window's UI: the folders of that window's stored
// tab tree, depth first, each folder before the folders inside it, as the
// JSON text of the list. A stored tree that is no JSON throws.
std::string tab_folder_script(std::string_view window_label);

// Asks the UI of the window for its folders. Fails with "The browser UI is
// unavailable", the script-result failures (a UI that does not answer within
// 3 s: "timed out waiting on channel") or the JSON reader's message.
void read_tab_folders(shell::Application& app, const std::string& window_label, TabFoldersHandler done);

// The folders of the calling page's window, after the guard (a query).
void get_tab_folders(shell::Application& app, const std::string& caller, const browser::BrowserState& state,
                     TabFoldersHandler done);

// Opens the link in a new foreground tab of the calling page's window (with
// its private flag), after the guard (an open, counted whatever happens
// later), when the window's UI still has the folder `folder_id`; then asks
// that UI with "browser://open-tab-in-folder" [new tab id, folder id] to file
// the tab. Fails with "That tab folder no longer exists" before any tab opens.
void open_link_in_tab_folder(shell::Application& app, const std::string& caller,
                             const browser::BrowserState& state, const std::string& url,
                             const std::string& folder_id, std::function<void(Result<void>)> done);

}  // namespace zelo::commands

/*
 * Lists the tab folders of a window and opens links in them. The folders live in the local storage
 * of the window's UI page, so both commands run a script there and continue in a callback when the
 * reply comes. Caller and guard are checked before the script is requested. Opening a link reads
 * the list afresh, opens an ordinary tab and then sends the UI an event that pairs the new tab
 * with the folder.
 */
#include "commands/page/tab_folders.h"

#include <algorithm>
#include <utility>

#include "browser_state/events/event_names.h"
#include "browser/guard/page_action_guard.h"
#include "browser_state/scripts/script_result.h"
#include "browser/tabs/webviews/open_tab.h"
#include "json/value.h"
#include "json/writer.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {

// "main" gives `browser.tabTree`, and a window "browser-window-7" gives
// `browser.tabTree.browser-window-7`. The key must match the one the UI stores under, or the list
// comes back empty.
std::string tab_tree_storage_key(std::string_view window_label) {
  std::string key = "browser.tabTree";
  if (window_label != "main") key.append(".").append(window_label);
  return key;
}

std::string tab_folder_script(std::string_view window_label) {
  std::string key;
  json::Writer writer(key);
  // Written as a JSON string, the key arrives in the script as a complete quoted literal; a quote
  // or backslash in the label is escaped and cannot end it early.
  writer.string(tab_tree_storage_key(window_label));
  // The tree is flattened with each parent before its children: folder A holding folder B,
  // followed by C, gives A, B, C. Other nodes are skipped along with whatever is below them. A
  // missing key is read as `[]`, and an empty title becomes "Folder".
  return R"js((() => {
  const stored = localStorage.getItem()js" +
         key + R"js();
  const tree = JSON.parse(stored ? stored : '[]');
  const folders = [];
  const walk = (nodes) => {
    if (!Array.isArray(nodes)) return;
    for (const node of nodes) {
      if (node && typeof node === 'object' && node.type === 'folder' && typeof node.id === 'string') {
        folders.push({ id: node.id, title: String(node.title || 'Folder') });
        walk(node.children);
      }
    }
  };
  walk(tree);
  return JSON.stringify(folders);
})())js";
}

void read_tab_folders(shell::Application& app, const std::string& window_label, TabFoldersHandler done) {
  auto ui = app.webview(window_label);
  if (!ui) return done(Error("The browser UI is unavailable"));
  browser::request_script_result(
      app, ui, tab_folder_script(window_label), shell::ScriptWorld::kPage, browser::ResultWait::kUiReply,
      [done = std::move(done)](Result<std::string> reply) {
        if (!reply) return done(std::move(reply).error());
        auto value = json::parse_value(*reply);
        // This parse removes the outer encoding; for a string, the list inside is parsed by the
        // records reader.
        if (!value) return done(std::move(value).error());
        // The completion value is the list's JSON text, JSON-encoded once more.
        if (value->is_string()) return done(records::read_tab_folder_menu_entries_from_text(value->as_string()));
        // A value that is not a string is taken as the list itself and left to the records reader
        // to accept or refuse.
        done(records::read_tab_folder_menu_entries_from_value(std::move(*value)));
      });
}

void get_tab_folders(shell::Application& app, const std::string& caller, const browser::BrowserState& state,
                     TabFoldersHandler done) {
  auto source = browser::link_request_source(state, caller);
  if (!source) return done(source.error());
  // Listing counts as a query for the guard, while opening a link below counts as an open.
  if (auto admitted = browser::check_page_action(app, state, caller, browser::PageActionKind::kQuery);
      !admitted) {
    return done(admitted.error());
  }
  read_tab_folders(app, source->window_label, std::move(done));
}

void open_link_in_tab_folder(shell::Application& app, const std::string& caller,
                             const browser::BrowserState& state, const std::string& url,
                             const std::string& folder_id, std::function<void(Result<void>)> done) {
  auto source = browser::link_request_source(state, caller);
  if (!source) return done(source.error());
  if (auto admitted = browser::check_page_action(app, state, caller, browser::PageActionKind::kOpen);
      !admitted) {
    return done(admitted.error());
  }
  // Copied out first because `source` is moved into the lambda within the same call, and C++ does
  // not fix the order in which arguments are evaluated.
  const std::string window_label = source->window_label;
  // The callback can run after this function has returned, so it owns copies of the state, the
  // link and the folder id. `app` is held by reference and must outlive the reply.
  read_tab_folders(
      app, window_label,
      [&app, state, source = std::move(*source), url, folder_id, done = std::move(done)](Result<TabFolders> folders) {
        if (!folders) return done(folders.error());
        // Checked before the tab is opened, so a folder deleted in the meantime leaves no stray
        // tab behind.
        const bool exists = std::any_of(folders->begin(), folders->end(),
                                        [&](const records::TabFolderMenuEntry& folder) { return folder.id == folder_id; });
        if (!exists) return done(Error("That tab folder no longer exists"));
        auto tab = browser::open_url_in_new_tab(app, state, url, source.is_private, source.window_label, false);
        if (!tab) return done(tab.error());
        std::string payload;
        json::Writer writer(payload);
        // The payload is a two-element array told apart by position alone: the text returned for
        // the new tab, then the folder id, as in `["12","f1"]`.
        writer.begin_array();
        writer.string(*tab);
        writer.string(folder_id);
        writer.end_array();
        // The result of sending the event is the answer, so an error here comes when the tab is
        // already open.
        done(app.emit_to(source.window_label, browser::kOpenTabInFolderEvent, std::move(payload)));
      });
}

}  // namespace zelo::commands

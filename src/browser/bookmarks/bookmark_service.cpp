/*
 * Loads the stored bookmark tree once and feeds that same copy to the browser windows and then to
 * the Bookmarks menu.
 */
#include "browser/bookmarks/bookmark_service.h"

#include "browser_state/database/bookmark_store.h"
#include "browser_state/events/emit.h"
#include "browser_state/events/event_names.h"
#include "menu/bookmark_history_menus.h"
#include "records/bookmark_json.h"

namespace zelo::browser {

Result<void> reload_bookmarks(shell::Application& app, const BrowserState& state) {
  auto tree = database::with_database(*state.database, [](database::Connection& connection) {
    return database::load_bookmark_tree(connection);
  });
  // A failed load returns before windows or menu are touched.
  if (!tree) return std::move(tree).error();
  emit_to_browser_windows(app, kBookmarksChangedEvent, records::serialize_bookmark_nodes(*tree));
  // A menu failure is reported although the event is already out.
  return menu::refill_bookmarks_menu(app, *tree);
}

}  // namespace zelo::browser

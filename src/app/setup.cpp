#include "app/setup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "browser_state/database/checkpoints.h"
#include "browser_state/database/startup.h"
#include "browser_state/filtering/settings_store.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "browser_state/write_queue.h"
#include "files/file_io.h"
#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "session/saved_tab_restore.h"
#include "session/session_file.h"

namespace zelo::app {
namespace {

constexpr std::string_view kFilterSettingsFileName = "filtering.json";
constexpr std::string_view kBlankAddress = "about:blank";

[[noreturn]] void poisoned(const char* member) {
  std::fprintf(stderr, "%s lock poisoned\n", member);
  std::fflush(stderr);
  std::exit(101);
}

// Replaces the content of one state member; a poisoned lock ends the program.
template <typename Member, typename Value>
void store(const Member& member, Value value, const char* name) {
  auto held = member->lock();
  if (!held) poisoned(name);
  **held = std::move(value);
}

// Creates the webview of one tab of "main" and gives it the tab's zoom; the
// page of a tab in the background starts loading once the UI and the shown
// tab have loaded.
Result<void> open_tab(shell::Application& app, const browser::BrowserState& state,
                      const std::string& id, std::string address, const records::ViewBounds& bounds,
                      double zoom, bool active) {
  auto created = browser::create_tab_webview(
      app, state, id, std::move(address), bounds, /*is_private=*/false,
      std::string(browser::kMainWindowLabel), /*focus=*/true,
      active ? browser::FirstLoad::kAtOnce : browser::FirstLoad::kAfterWindowUi);
  if (!created) return created;
  if (auto webview = browser::tab_webview(app, id)) return (*webview)->set_zoom(zoom);
  return {};
}

// Reopens the saved tabs (or one blank tab) as the new tab list of "main".
Result<std::vector<records::BrowserTab>> restore_tabs(shell::Application& app,
                                                      const browser::BrowserState& state,
                                                      const records::PersistedSession& session,
                                                      const records::ViewBounds& bounds) {
  session::RestoredTabs restored = session::restore_open_tabs(session);
  std::vector<records::BrowserTab> tabs;
  for (session::RestoredTab& saved : restored.tabs) {
    if (auto opened = open_tab(app, state, saved.tab.id, saved.address, bounds, saved.tab.zoom, saved.active);
        !opened) {
      return std::move(opened).error();
    }
    records::BrowserTab tab = browser::new_tab_record(saved.tab.id, saved.tab.url, saved.active);
    tab.title = std::move(saved.tab.title);
    tab.zoom = saved.tab.zoom;
    // Its page is on its way (a tab in the background waits for the UI), so
    // the UI asks for what only a loaded page tells once it has loaded.
    tab.loading = true;
    tabs.push_back(std::move(tab));
  }
  if (restored.highest_tab_number) browser::raise_next_id(state, *restored.highest_tab_number);
  if (tabs.empty()) {
    const std::string id = "tab-" + std::to_string(browser::take_next_id(state));
    if (auto opened = open_tab(app, state, id, std::string(kBlankAddress), bounds, 1.0, true); !opened) {
      return std::move(opened).error();
    }
    tabs.push_back(browser::new_tab_record(id, "", true));
  }
  return tabs;
}

}  // namespace

Result<void> setup_application(shell::Application& app, const browser::BrowserState& state,
                               LaunchOutcome launch) {
  if (launch.ok() && launch.value()) store(state.launch_request, launch.value(), "launch request");

  auto data_directory = app.app_data_directory();
  if (!data_directory) return std::move(data_directory).error();
  // Before any file of the folder is read or written: what writers killed
  // before their rename left there goes.
  files::remove_stray_temporaries_in(*data_directory);
  const std::filesystem::path session_path = *data_directory / session::kSessionFileName;
  store(state.session_path, std::optional(session_path), "session path");

  auto opened = database::open_store_at_startup(*data_directory);
  if (!opened) return std::move(opened).error();
  database::queue_checkpoints(opened->connection, database::browser_database_path(*data_directory),
                              [&app, writes = state.writes](std::function<void()> checkpoint) {
                                writes->enqueue(app.tasks(), std::move(checkpoint));
                              });
  store(state.database, std::optional(std::move(opened->connection)), "database");
  store(state.history, std::move(opened->history), "history");

  const std::filesystem::path filter_path = session_path.parent_path() / kFilterSettingsFileName;
  store(state.filter_settings_path, std::optional(filter_path), "filter settings path");
  auto filter_settings = filtering::prepare_filter_settings(filter_path);
  if (!filter_settings) return std::move(filter_settings).error();
  store(state.filter_settings, std::optional(std::move(filter_settings).value()), "filter settings");

  records::PersistedSession session = session::load_session(session_path);
  store(state.recently_closed, session::restore_recently_closed(std::move(session.recently_closed)),
        "recently closed");

  auto bounds = browser::browser_bounds(state, browser::kMainWindowLabel);
  if (!bounds) return Error(std::string(browser::kBrowserBoundsUnavailable));

  if (auto installed = menu::install_menu_bar(app); !installed) return installed;
  if (auto filled = menu::rebuild_bookmark_history_menus(app, state); !filled) return filled;

  auto tabs = restore_tabs(app, state, session, *bounds);
  if (!tabs) return std::move(tabs).error();
  store(state.tabs, std::move(tabs).value(), "browser state");

  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out;
  return session::save_session_now(state);
}

}  // namespace zelo::app

/*
 * Fills the shared browser state at start-up, then builds the menus. The steps run in order and
 * the first failure is returned at once, leaving the values stored so far in place; a poisoned
 * state lock ends the whole process instead. The session path is settled early, since the filter
 * settings' path and the session load depend on it.
 */
#include "setup/setup.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "browser/database/startup.h"
#include "browser/tabs/labels.h"
#include "browser/tabs/tab_records.h"
#include "commands/filtering/settings_store.h"
#include "menu/bookmark_history_menus.h"
#include "menu/menu_bar.h"
#include "session/saved_tab_restore.h"
#include "session/session_file.h"

namespace zelo::setup {
namespace {

constexpr std::string_view kFilterSettingsFileName = "filtering.json";

// Ends the process with status 101; `store` relies on it never returning.
[[noreturn]] void poisoned(const char* member) {
  std::fprintf(stderr, "%s lock poisoned\n", member);
  std::fflush(stderr);
  std::exit(101);
}

// Replaces the content of one state member; a poisoned lock ends the program.
template <typename Member, typename Value>
void store(const Member& member, Value value, const char* name) {
  // Held until the function returns, so each call locks one member and releases it before the next
  // store.
  auto held = member->lock();
  if (!held) poisoned(name);
  **held = std::move(value);
}

}  // namespace

Result<void> setup_application(shell::Application& app, const browser::BrowserState& state,
                               LaunchOutcome launch) {
  // A failed or empty launch outcome is skipped and does not stop set-up.
  if (launch.ok() && launch.value()) store(state.launch_request, launch.value(), "launch request");

  auto data_directory = app.app_data_directory();
  if (!data_directory) return std::move(data_directory).error();
  const std::filesystem::path session_path = *data_directory / session::kSessionFileName;
  store(state.session_path, std::optional(session_path), "session path");

  auto opened = database::open_store_at_startup(*data_directory);
  if (!opened) return std::move(opened).error();
  store(state.database, std::optional(std::move(opened->connection)), "database");
  store(state.history, std::move(opened->history), "history");

  const std::filesystem::path filter_path = session_path.parent_path() / kFilterSettingsFileName;
  store(state.filter_settings_path, std::optional(filter_path), "filter settings path");
  auto filter_settings = filtering::prepare_filter_settings(filter_path);
  if (!filter_settings) return std::move(filter_settings).error();
  store(state.filter_settings, std::optional(std::move(filter_settings).value()), "filter settings");

  // An absent or unusable file gives an empty session, so loading has no failure to return here.
  records::PersistedSession session = session::load_session(session_path);
  store(state.recently_closed, session::restore_recently_closed(std::move(session.recently_closed)),
        "recently closed");

  // Only success counts here: without bounds for the main window, set-up stops before any menu is
  // built.
  auto bounds = browser::browser_bounds(state, browser::kMainWindowLabel);
  if (!bounds) return Error(std::string(browser::kBrowserBoundsUnavailable));

  if (auto installed = menu::install_menu_bar(app); !installed) return installed;
  return menu::rebuild_bookmark_history_menus(app, state);
}

}  // namespace zelo::setup

#pragma once

// The program's own command handling for a test on the real GTK shell: all
// commands of the table, checked against the context's capabilities, on a
// dispatcher of their own; and the stores they keep, in a data folder.

#include <filesystem>
#include <memory>

#include "base/result.h"
#include "browser_state/database/startup.h"
#include "browser_state/browser_state.h"
#include "commands/all_commands.h"
#include "config/app_context.h"
#include "dispatch/dispatcher.h"
#include "menu/tab_position_menu_state.h"
#include "shell/shell.h"

namespace zelo::testing_support {

inline shell::IpcHandler real_command_handler(shell::Application& shell, const browser::BrowserState& state,
                                              const config::ApplicationContext& context) {
  auto dispatcher = std::make_shared<dispatch::Dispatcher>(
      shell, state, menu::TabPositionMenuState{},
      std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
  return dispatch::make_ipc_handler(shell, context.capabilities, dispatcher);
}

// Makes `folder` and gives `state` its session file and database there, as
// the set-up step does for the data folder.
inline Result<void> keep_stores_in(const browser::BrowserState& state, const std::filesystem::path& folder) {
  std::filesystem::create_directories(folder);
  **state.session_path->lock() = folder / "session.json";
  auto store = database::open_store_at_startup(folder);
  if (!store) return Error("no database: " + store.message());
  **state.database->lock() = std::move(store->connection);
  return {};
}

}  // namespace zelo::testing_support

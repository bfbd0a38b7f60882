#pragma once

// The program's own command handling for a test on the real GTK shell: all
// commands of the table, checked against the context's capabilities, on a
// dispatcher of their own.

#include <memory>

#include "browser/state/browser_state.h"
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

}  // namespace zelo::testing_support

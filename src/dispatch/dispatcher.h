#pragma once

// The command dispatcher: maps an admitted call to its command, reads the
// arguments, runs the body at once or as a task, and answers the call.
//
// `make_ipc_handler` is the whole IPC entry the shell calls for every
// command call: the capability check first ("Command X not allowed by ACL"),
// then the shell's own functions, then the dispatcher; a call the dispatcher
// does not handle gets "Command X not found".

#include <memory>

#include "browser_state/browser_state.h"
#include "config/capability_table.h"
#include "dispatch/command_table.h"
#include "menu/tab_position_menu_state.h"
#include "shell/shell.h"

namespace zelo::dispatch {

class Dispatcher {
 public:
  Dispatcher(shell::Application& app, browser::BrowserState state,
             menu::TabPositionMenuState tab_positions, std::shared_ptr<const CommandTable> table);

  // Handles the call when its name is a command with an arm: a command that
  // runs at once is answered before this returns, a task command is started
  // (and answers when it ends). Returns true then. Otherwise the call is left
  // untouched and unanswered, and the result is false.
  // Called on the main thread, one call at a time.
  bool invoke_handler(shell::CommandCall& call);

 private:
  shell::Application& app_;
  browser::BrowserState state_;
  menu::TabPositionMenuState tab_positions_;
  std::shared_ptr<const CommandTable> table_;
};

// The refusal of a name the dispatcher does not handle.
std::string not_found_message(std::string_view command);

// The IPC handler to install with Application::set_ipc_handler.
shell::IpcHandler make_ipc_handler(shell::Application& app,
                                   const capabilities::CapabilityTable& capabilities,
                                   std::shared_ptr<Dispatcher> dispatcher);

}  // namespace zelo::dispatch

/*
 * Takes an IPC call through a chain of stages, where the first stage that takes the call ends it.
 * The handler built here checks capabilities, offers the call to the shell's functions, then to
 * the Dispatcher, which looks up the entry and its arm. The arm runs through one shared routine,
 * either inside the handler or in a spawned task, and that routine turns the payload into
 * arguments and the result into a resolve or reject.
 */
#include "dispatch/dispatcher.h"

#include <exception>
#include <utility>

#include "json/value.h"
#include "shell/shell_functions.h"

namespace zelo::dispatch {

namespace {

// Kept apart from the dispatcher so that a task can capture it by copy. Only `app` stays a
// reference, so the application must outlive every task.
struct Inputs {
  shell::Application& app;
  browser::BrowserState state;
  menu::TabPositionMenuState tab_positions;
};

// Takes the arguments out of the call, runs the arm and answers the call.
void run_command(const Inputs& inputs, const CommandEntry& entry, const CommandArm& arm,
                 shell::CommandCall call) {
  CommandContext context{inputs.app, call.webview_label, inputs.app.webview(call.webview_label),
                         inputs.state, inputs.tab_positions};
  // Copied rather than moved: a body may take the answer over through the context, while the code
  // below still answers through `call.reply`.
  context.reply = call.reply;
  CommandReply reply = Error(std::string());
  try {
    if (call.payload_kind == shell::PayloadKind::kBytes) {
      reply = arm(context, json::CommandArguments::bytes_payload(entry.name));
    } else {
      // Text that does not parse as JSON is answered with the parser's error, and the arm does not
      // run.
      auto payload = json::parse_value(call.payload);
      if (!payload) {
        reply = payload.error();
      } else {
        reply = arm(context, json::CommandArguments(entry.name, *payload));
      }
    }
  } catch (const std::exception& error) {
    reply = Error("The command " + std::string(entry.name) + " failed: " + error.what());
  }
  // A body that took the answer over answers itself; a failure it ran into
  // before that (a throw) still answers here, first answer winning.
  if (context.answered_later && reply) return;
  if (reply) {
    call.reply.resolve(std::move(reply).value());
  } else {
    call.reply.reject(std::move(reply).error().message);
  }
}

}  // namespace

Dispatcher::Dispatcher(shell::Application& app, browser::BrowserState state,
                       menu::TabPositionMenuState tab_positions,
                       std::shared_ptr<const CommandTable> table)
    : app_(app),
      state_(std::move(state)),
      tab_positions_(std::move(tab_positions)),
      table_(std::move(table)) {}

bool Dispatcher::invoke_handler(shell::CommandCall& call) {
  const CommandEntry* entry = find_command(call.name);
  // Both misses return before `call` is moved from, so the IPC handler can still read its name and
  // reject it.
  if (entry == nullptr) return false;
  const CommandArm* arm = table_->arm(*entry);
  if (arm == nullptr) return false;
  Inputs inputs{app_, state_, tab_positions_};
  if (entry->mode == RunMode::kAtOnce) {
    run_command(inputs, *entry, *arm, std::move(call));
  } else {
    // The task keeps its own copies of everything it uses, and the table
    // alive, so it may outlive this dispatcher.
    app_.tasks().spawn([inputs, entry, arm, table = table_, call = std::move(call)]() mutable {
      run_command(inputs, *entry, *arm, std::move(call));
    });
  }
  return true;
}

std::string not_found_message(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

shell::IpcHandler make_ipc_handler(shell::Application& app,
                                   const capabilities::CapabilityTable& capabilities,
                                   std::shared_ptr<Dispatcher> dispatcher) {
  // The handler shares ownership of the dispatcher, but holds `app` and `capabilities` by
  // reference, so both must outlive it.
  return [&app, &capabilities, dispatcher = std::move(dispatcher)](shell::CommandCall call) {
    const capabilities::Caller caller{call.webview_label, call.document_url, call.top_frame};
    if (!capabilities.admits(call.name, caller)) {
      call.reply.reject(capabilities::not_allowed_message(call.name));
      return;
    }
    // A name served here never reaches the dispatcher, so it would hide a command of the same
    // name.
    if (shell::serve_shell_function(app, call)) return;
    if (dispatcher->invoke_handler(call)) return;
    call.reply.reject(not_found_message(call.name));
  };
}

}  // namespace zelo::dispatch

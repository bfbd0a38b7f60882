#pragma once

// A browser without a display: the in-memory shell with the window `main`,
// one website tab `page-tab-1` on an https page, the command dispatcher and
// the compiled-in capability table behind the shell's IPC.

#include <memory>
#include <string>

#include "browser_state/browser_state.h"
#include "commands/all_commands.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::testing {

struct BrowserFixture {
  explicit BrowserFixture(dispatch::CommandTable table = commands::build_command_table()) {
    dispatcher = std::make_shared<dispatch::Dispatcher>(
        shell, state, menu::TabPositionMenuState{},
        std::make_shared<const dispatch::CommandTable>(std::move(table)));
    shell.set_ipc_handler(
        dispatch::make_ipc_handler(shell, capabilities::CapabilityTable::built_in(), dispatcher));
    auto main = shell.create_window({.label = "main", .title = "Zelo"});
    shell::WebviewSettings page;
    page.label = "page-tab-1";
    page.url = "https://example.com/";
    (void)(*main)->create_child_webview(page);
    shell.pump();
  }

  shell::testing::CallOutcome call(const std::string& label, const std::string& command,
                                   const std::string& payload = "{}",
                                   shell::testing::InvokeOptions options = {}) {
    return shell.call(label, command, payload, std::move(options));
  }

  shell::testing::InMemoryShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  std::shared_ptr<dispatch::Dispatcher> dispatcher;
};

inline shell::testing::CallOutcome ok(std::string body) { return {true, std::move(body)}; }
inline shell::testing::CallOutcome error(std::string body) { return {false, std::move(body)}; }

}  // namespace zelo::testing

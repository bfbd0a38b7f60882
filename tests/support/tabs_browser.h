#pragma once

// A browser without a display for the tab tests: the in-memory shell with
// the window `main`, the command dispatcher behind the shell's IPC, the
// session written to a temporary folder, and helpers that add tabs the way
// the tab commands do (a webview made by `create_tab_webview`, then the
// record).

#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/write_queue.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "commands/all_commands.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "poison.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::testing {

struct TabsBrowser {
  // `initial`: the state the browser starts from (a test may give it its own
  // activity gate, say).
  explicit TabsBrowser(browser::BrowserState initial = browser::BrowserState::create())
      : state(std::move(initial)) {
    dispatcher = std::make_shared<dispatch::Dispatcher>(
        shell, state, menu::TabPositionMenuState{},
        std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
    shell.set_ipc_handler(
        dispatch::make_ipc_handler(shell, capabilities::CapabilityTable::built_in(), dispatcher));
    if (!shell.create_window({.label = "main", .title = "Zelo"}).ok()) {
      throw std::runtime_error("no window main");
    }
    **state.session_path->lock() = session_file();
    shell.pump();
  }

  std::filesystem::path session_file() const { return folder / "session.json"; }
  // The session file once every write queued so far has run ("" when none
  // was written).
  std::string saved_text() const {
    state.writes->flush();
    return testing_support::read_file(session_file());
  }

  // A tab with its webview at the end of the list; answers its id.
  std::string add_tab(const std::string& url, bool active, const std::string& window = "main",
                      bool is_private = false) {
    const std::string id = "tab-" + std::to_string(browser::take_next_id(state));
    auto made = browser::create_tab_webview(shell, state, id, url.empty() ? "about:blank" : url,
                                            records::ViewBounds{}, is_private, window, false);
    if (!made) throw std::runtime_error(made.message());
    auto tabs = state.tabs->lock();
    if (active) {
      for (auto& tab : **tabs) {
        if (tab.window_label == window) tab.active = false;
      }
    }
    (*tabs)->push_back(browser::new_window_tab(id, url, active, is_private, window));
    return id;
  }

  std::shared_ptr<shell::testing::InMemoryWebview> page(const std::string& tab_id) const {
    return shell.webview_record("page-" + tab_id);
  }

  records::BrowserTab tab(const std::string& tab_id) {
    auto tabs = state.tabs->lock();
    for (const auto& each : **tabs) {
      if (each.id == tab_id) return each;
    }
    throw std::runtime_error("no tab " + tab_id);
  }

  std::vector<std::string> tab_ids() {
    std::vector<std::string> ids;
    auto tabs = state.tabs->lock();
    for (const auto& each : **tabs) ids.push_back(each.id);
    return ids;
  }

  // "event -> target" for every event sent so far, in order.
  std::vector<std::string> event_log() const {
    std::vector<std::string> log;
    for (const auto& event : shell.events()) log.push_back(event.event + " -> " + event.target);
    return log;
  }

  shell::testing::CallOutcome call(const std::string& label, const std::string& command,
                                   const std::string& payload = "{}") {
    return shell.call(label, command, payload);
  }

  // First, so it goes last: the shell finishes its tasks (a session save
  // among them) before the folder is removed.
  testing_support::TempDir folder{"zelo-tabs"};
  shell::testing::InMemoryShell shell;
  browser::BrowserState state;
  std::shared_ptr<dispatch::Dispatcher> dispatcher;
};

using testing_support::poison;

inline shell::testing::CallOutcome ok(std::string body) { return {true, std::move(body)}; }
inline shell::testing::CallOutcome error(std::string body) { return {false, std::move(body)}; }

}  // namespace zelo::testing

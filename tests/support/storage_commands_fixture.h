#pragma once

// The fixtures of the history and bookmark command tests, each with a fresh
// database in a temporary folder: StorageCommandsTest calls the bodies on the
// in-memory shell with the windows "main" and "browser-window-2" and their
// pages (and the commands whose work runs in the write queue through the
// shell's IPC, `shell_.call`); StorageDispatchTest calls the commands as the UI does, through the
// shell's IPC, the capability table and the dispatcher.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "browser_state/database/connection.h"
#include "browser_state/events/event_names.h"
#include "browser_state/browser_state.h"
#include "browser_fixture.h"
#include "commands/all_commands.h"
#include "config/capability_table.h"
#include "dispatch/dispatcher.h"
#include "database_fixture.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::commands {

class StorageCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    state_ = browser::BrowserState::create();
    auto opened = database::open_browser_database(db_path());
    ASSERT_TRUE(opened.ok()) << opened.message();
    **state_.database->lock() = std::move(opened).value();
    for (const char* label : {"main", "browser-window-2"}) {
      shell::WindowSettings settings;
      settings.label = label;
      ASSERT_TRUE(shell_.create_window(std::move(settings)).ok());
    }
    add_page("main", "page-tab-1", false);
    add_page("main", "page-tab-2", true);
    add_page("browser-window-2", "page-tab-3", false);
    add_page("main", "address-suggestions-main", false);
    dispatcher_ = std::make_shared<dispatch::Dispatcher>(
        shell_, state_, menu::TabPositionMenuState{},
        std::make_shared<const dispatch::CommandTable>(commands::build_command_table()));
    shell_.set_ipc_handler(
        dispatch::make_ipc_handler(shell_, capabilities::CapabilityTable::built_in(), dispatcher_));
  }
  void add_page(const std::string& window, const std::string& label, bool is_private) {
    shell::WebviewSettings settings;
    settings.label = label;
    settings.url = "https://example.com/";
    settings.bounds = shell::LogicalRect{0, 0, 100, 100};
    settings.private_mode = is_private;
    auto made = shell_.window(window)->create_child_webview(std::move(settings));
    ASSERT_TRUE(made.ok()) << made.message();
  }
  std::filesystem::path db_path() const { return dir_ / "browser.sqlite"; }
  std::string sql(const std::string& statement) { return testing_support::sqlite3_shell(db_path(), statement); }
  std::vector<std::string> history_event_targets() {
    std::vector<std::string> targets;
    for (const auto& event : shell_.events_named(browser::kHistoryChangedEvent)) targets.push_back(event.target);
    std::sort(targets.begin(), targets.end());
    return targets;
  }
  std::size_t cache_size() { return (*state_.history->lock())->size(); }

  testing_support::TempDir dir_;
  shell::testing::InMemoryShell shell_;
  browser::BrowserState state_;
  std::shared_ptr<dispatch::Dispatcher> dispatcher_;
};

class StorageDispatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    auto opened = database::open_browser_database(dir_ / "browser.sqlite");
    ASSERT_TRUE(opened.ok());
    **browser_.state.database->lock() = std::move(opened).value();
  }
  testing_support::TempDir dir_;
  zelo::testing::BrowserFixture browser_;
};

}  // namespace zelo::commands

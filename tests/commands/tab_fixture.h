#pragma once

// A browser with tabs and without a display, for the tab and navigation
// commands: the in-memory shell behind the real IPC and command table, the
// window `main` and a second browser window `browser-window-2`, a session
// file in a temporary folder, and helpers that add a tab (its record and its
// webview) and read back what the commands did.

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "browser/tabs/tab_records.h"
#include "dispatch/browser_fixture.h"
#include "records/session_json.h"
#include "session/session_file.h"
#include "test_files.h"

namespace zelo::testing {

// Leaves a member's lock poisoned, as a holder does that throws while it holds it.
template <typename Member>
void poison(const Member& member) {
  try {
    auto held = member->lock();
    throw std::runtime_error("holder failed");
  } catch (const std::runtime_error&) {
  }
}

struct TabFixture : BrowserFixture {
  TabFixture() {
    // The base fixture's page webview belongs to no tab here.
    (void)shell.webview("page-tab-1")->close();
    (void)shell.create_window({.label = "browser-window-2", .title = "Zelo"});
    **state.session_path->lock() = session_path();
    shell.pump();
    shell.clear_events();
  }

  std::filesystem::path session_path() const { return folder / "session.json"; }

  // A tab record at the end of the list and its webview "page-<id>" in the
  // window (none when `with_webview` is false).
  void add_tab(const std::string& id, const std::string& window, const std::string& url,
               bool active = false, bool with_webview = true) {
    (*state.tabs->lock())->push_back(browser::new_window_tab(id, url, active, false, window));
    if (!with_webview) return;
    shell::WebviewSettings page;
    page.label = "page-" + id;
    page.url = url.empty() ? "about:blank" : url;
    ASSERT_TRUE(shell.window(window)->create_child_webview(page).ok());
  }

  records::BrowserTab tab(const std::string& id) {
    auto tabs = state.tabs->lock();
    for (const auto& record : **tabs) {
      if (record.id == id) return record;
    }
    ADD_FAILURE() << "no tab " << id;
    return {};
  }
  // Changes a tab record in place.
  template <typename Change>
  void change_tab(const std::string& id, Change change) {
    auto tabs = state.tabs->lock();
    for (auto& record : **tabs) {
      if (record.id == id) change(record);
    }
  }

  std::shared_ptr<shell::testing::InMemoryWebview> page(const std::string& id) const {
    return shell.webview_record("page-" + id);
  }
  std::vector<std::string> engine_calls(const std::string& id) const { return page(id)->engine_calls(); }

  // The saved session, or nothing when no file was written.
  std::optional<records::PersistedSession> saved_session() const {
    if (!std::filesystem::exists(session_path())) return std::nullopt;
    auto session = records::read_persisted_session(testing_support::read_file(session_path()));
    EXPECT_TRUE(session.ok()) << session.message();
    if (!session) return std::nullopt;
    return std::move(session).value();
  }
  void forget_saved_session() const { std::filesystem::remove(session_path()); }

  // "<target> <event>" of every event sent, in order.
  std::vector<std::string> event_log() const {
    std::vector<std::string> log;
    for (const auto& event : shell.events()) log.push_back(event.target + " " + event.event);
    return log;
  }
  std::vector<std::string> payloads(std::string_view event) const {
    std::vector<std::string> found;
    for (const auto& sent : shell.events_named(event)) found.push_back(sent.payload_json);
    return found;
  }

  // Makes every later save fail: the session file's folder is a file.
  std::string break_session_saves() {
    std::ofstream(folder / "not-a-folder") << "x";
    **state.session_path->lock() = folder / "not-a-folder" / "session.json";
    auto failed = session::save_session(state);
    EXPECT_FALSE(failed.ok());
    return failed ? std::string() : failed.message();
  }

  testing_support::TempDir folder{"zelo-tabs"};
};

// The events every browser window gets for one change of the tab list.
inline const std::vector<std::string> kTabsChangedEverywhere = {
    "browser-window-2 browser://tabs-changed", "main browser://tabs-changed"};

}  // namespace zelo::testing

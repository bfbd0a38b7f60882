#pragma once

// The tab browser of the tab tests with a second browser window
// `browser-window-2`, for the view, split, drag and navigation commands:
// tabs with ids of the test's choosing, and helpers that read back what the
// commands did (the session file, the engine calls, the event payloads).

#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "browser_state/tabs/list/tab_records.h"
#include "records/session_json.h"
#include "tabs_browser.h"
#include "test_files.h"

namespace zelo::testing {

struct TabFixture : TabsBrowser {
  explicit TabFixture(browser::BrowserState initial = browser::BrowserState::create())
      : TabsBrowser(std::move(initial)) {
    (void)shell.create_window({.label = "browser-window-2", .title = "Zelo"});
    shell.pump();
    shell.clear_events();
  }

  std::filesystem::path session_path() const { return session_file(); }

  // A tab record with the given id at the end of the list and a webview
  // "page-<id>" in the window without hooks (none when `with_webview` is
  // false), so only the commands change the record.
  void put_tab(const std::string& id, const std::string& window, const std::string& url,
               bool active = false, bool with_webview = true) {
    (*state.tabs->lock())->push_back(browser::new_window_tab(id, url, active, false, window));
    if (!with_webview) return;
    shell::WebviewSettings page;
    page.label = "page-" + id;
    page.url = url.empty() ? "about:blank" : url;
    ASSERT_TRUE(shell.window(window)->create_child_webview(page).ok());
  }

  // Changes a tab record in place.
  template <typename Change>
  void change_tab(const std::string& id, Change change) {
    auto tabs = state.tabs->lock();
    for (auto& record : **tabs) {
      if (record.id == id) change(record);
    }
  }

  std::vector<std::string> engine_calls(const std::string& id) const { return page(id)->engine_calls(); }

  // The saved session, or nothing when no file was written.
  std::optional<records::PersistedSession> saved_session() const {
    const std::string text = saved_text();
    if (!std::filesystem::exists(session_path())) return std::nullopt;
    auto session = records::read_persisted_session(text);
    EXPECT_TRUE(session.ok()) << session.message();
    if (!session) return std::nullopt;
    return std::move(session).value();
  }
  void forget_saved_session() const {
    state.writes->flush();
    std::filesystem::remove(session_path());
  }

  std::vector<std::string> payloads(std::string_view event) const {
    std::vector<std::string> found;
    for (const auto& sent : shell.events_named(event)) found.push_back(sent.payload_json);
    return found;
  }

  // Makes every later save fail as it takes its snapshot, so the command
  // answers the failure: a session path without a folder. Answers the
  // sentence.
  std::string break_session_snapshots() {
    **state.session_path->lock() = std::filesystem::path("session.json");
    return "Session path has no parent directory";
  }

  // Makes every later save fail as it is written, after the command has
  // answered: the session file's folder is a file. Answers the line the
  // failed write leaves on standard error.
  std::string break_session_writes() {
    std::ofstream(folder / "not-a-folder") << "x";
    **state.session_path->lock() = folder / "not-a-folder" / "session.json";
    return "could not save the session: Not a directory (os error 20)\n";
  }

  // What the writes queued so far leave on standard error.
  template <typename Body>
  std::string write_errors_of(Body body) {
    ::testing::internal::CaptureStderr();
    body();
    state.writes->flush();
    return ::testing::internal::GetCapturedStderr();
  }
};

// The events every browser window gets for one change of the tab list.
inline const std::vector<std::string> kTabsChangedEverywhere = {
    "browser://tabs-changed -> browser-window-2", "browser://tabs-changed -> main"};

}  // namespace zelo::testing

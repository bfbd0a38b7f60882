#pragma once

// Two browser windows on the in-memory shell, "main" with the tabs tab-1
// (active, on an https page) and tab-2, and "browser-window-5" with tab-7,
// each tab with its record and its webview.

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "browser_state/browser_state.h"
#include "browser_state/tabs/list/tab_records.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::testing {

// The answer a body hands to its completion callback, from any thread.
template <typename T>
class Answer {
 public:
  std::function<void(T)> callback() const {
    return [state = state_](T value) {
      std::lock_guard lock(state->mutex);
      state->value.emplace(std::move(value));
    };
  }
  bool ready() const {
    std::lock_guard lock(state_->mutex);
    return state_->value.has_value();
  }
  T take() const {
    std::lock_guard lock(state_->mutex);
    return state_->value ? *state_->value : T(Error("<no answer>"));
  }

 private:
  struct State {
    std::mutex mutex;
    std::optional<T> value;
  };
  std::shared_ptr<State> state_ = std::make_shared<State>();
};

struct PageFixture {
  PageFixture() {
    (void)shell.create_window({.label = "main", .title = "Zelo"});
    (void)shell.create_window({.label = "browser-window-5", .title = "Zelo", .focus = false});
    add_tab("tab-1", "main", "https://example.com/", true);
    add_tab("tab-2", "main", "https://example.org/", false);
    add_tab("tab-7", "browser-window-5", "https://example.net/", true);
    shell.pump();
  }

  void add_tab(const std::string& id, const std::string& window, const std::string& url, bool active) {
    shell::WebviewSettings page;
    page.label = "page-" + id;
    page.url = url;
    (void)shell.window(window)->create_child_webview(page);
    (*state.tabs->lock())->push_back(browser::new_window_tab(id, url, active, false, window));
  }

  std::shared_ptr<shell::testing::InMemoryWebview> webview(const std::string& tab_id) {
    return shell.webview_record("page-" + tab_id);
  }

  // Pumps the main loop until the answer came (or 10 s passed).
  template <typename T>
  T await(const Answer<T>& answer) {
    EXPECT_TRUE(shell.pump_until([&] { return answer.ready(); }));
    return answer.take();
  }

  shell::testing::InMemoryShell shell;
  browser::BrowserState state = browser::BrowserState::create();
};

}  // namespace zelo::testing

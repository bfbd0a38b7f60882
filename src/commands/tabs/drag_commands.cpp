/*
 * Records the start or end of a tab drag and lays the tab webviews out again. At a start, the ids
 * are checked against the caller's window under the tab lock, and only then are the three drag
 * members written. An end clears the same members. An error returns before the layout step.
 */
#include "commands/tabs/drag_commands.h"

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "commands/tabs/view_state_commands.h"

namespace zelo::commands {
namespace {

Error state_unavailable() { return Error(std::string(browser::kBrowserStateUnavailable)); }

// Sets one drag member under its own lock.
Result<void> set_member(const browser::Shared<std::optional<std::string>>& member,
                        std::optional<std::string> value) {
  auto held = member->lock();
  if (!held) return state_unavailable();
  **held = std::move(value);
  return {};
}

// The drag record as the three members hold it, set in this order: the
// dragged tab, the target, the window.
Result<void> store_drag(const browser::BrowserState& state, std::optional<std::string> tab_id,
                        std::optional<std::string> target_tab_id, std::optional<std::string> window) {
  // Each step takes and releases its own lock, and the first failure ends the sequence.
  if (auto set = set_member(state.drag_tab_id, std::move(tab_id)); !set) return set;
  if (auto set = set_member(state.drag_target_tab_id, std::move(target_tab_id)); !set) return set;
  return set_member(state.drag_window, std::move(window));
}

}  // namespace

Result<void> set_tab_dragging(shell::Application& app, const browser::BrowserState& state,
                              std::string_view caller, bool dragging,
                              const std::optional<std::string>& tab_id,
                              const std::optional<std::string>& target_tab_id) {
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kTabDragOnlyForWindows));
  if (dragging) {
    std::string target;
    {
      auto tabs = state.tabs->lock();
      if (!tabs) return state_unavailable();
      // Without a given target the active tab stands in. If the dragged tab is itself the active
      // one, both ids are then the same.
      if (target_tab_id) {
        target = *target_tab_id;
      } else if (const records::BrowserTab* active = browser::find_active_tab(**tabs, caller)) {
        target = active->id;
      } else {
        return Error(std::string(kNoActiveTab));
      }
      // An id sent by the UI may name a closed tab or one of another window, so it is looked up
      // before it is stored.
      if (browser::find_tab_in_window(**tabs, target, caller) == nullptr) {
        return Error(std::string(kDragTargetNotInWindow));
      }
      // A folder drag has no tab id and skips this test.
      if (tab_id && browser::find_tab_in_window(**tabs, *tab_id, caller) == nullptr) {
        return Error(std::string(kDraggedTabNotInWindow));
      }
    }
    // The tab lock has been released by now, so it is never held together with a drag member's
    // lock.
    auto stored = store_drag(state, tab_id, std::move(target), std::string(caller));
    if (!stored) return stored;
  } else {
    auto cleared = store_drag(state, std::nullopt, std::nullopt, std::nullopt);
    if (!cleared) return cleared;
  }
  return browser::layout_tab_webviews(app, state);
}

}  // namespace zelo::commands

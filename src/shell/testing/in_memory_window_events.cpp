// Which window has the input focus, and the window events (focused, unfocused,
// destroyed) the listeners hear.

#include "shell/testing/in_memory_shell.h"

#include <cassert>
#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Keeps the focused window's label under the registry lock and tells listeners of changes through
// tasks posted to the main loop. A change swaps the label first, then posts the loss for the old
// window before the gain for the new one.
std::shared_ptr<Window> InMemoryShell::focused_window() const {
  std::lock_guard lock(registry_mutex_);
  if (!focused_) return nullptr;
  auto found = windows_.find(*focused_);
  return found == windows_.end() ? nullptr : found->second;
}

void InMemoryShell::focus_window(std::optional<std::string> label) {
  assert(is_main_thread());
  if (label) {
    set_focus(*label);
    return;
  }
  std::optional<std::string> old;
  {
    std::lock_guard lock(registry_mutex_);
    old = std::exchange(focused_, std::nullopt);
  }
  if (old) notify_window({WindowEvent::Kind::kUnfocused, *old});
}

void InMemoryShell::set_focus(const std::string& label) {
  std::optional<std::string> old;
  {
    std::lock_guard lock(registry_mutex_);
    // Focusing the focused window again, or one that is not registered, sends no event.
    if (focused_ == label || !windows_.contains(label)) return;
    old = std::exchange(focused_, label);
  }
  if (old) notify_window({WindowEvent::Kind::kUnfocused, *old});
  notify_window({WindowEvent::Kind::kFocused, label});
}

void InMemoryShell::add_window_listener(std::function<void(const WindowEvent&)> listener) {
  on_main([&] { window_listeners_.push_back(std::move(listener)); });
}

void InMemoryShell::notify_window(WindowEvent event) {
  post_to_main([this, event = std::move(event)] {
    // Copied so that a listener may add another during the loop. The list is read when the task
    // runs, so listeners added since the posting hear the event too.
    auto listeners = window_listeners_;
    for (auto& listener : listeners) listener(event);
  });
}

}  // namespace zelo::shell::testing

// The shell's start and end, and its registry of windows and webviews.

#include "shell/testing/in_memory_shell.h"

#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

InMemoryShell::InMemoryShell()
    : main_thread_(std::this_thread::get_id()), tasks_(std::make_unique<TaskRuntime>()) {}

InMemoryShell::~InMemoryShell() {
  settle(std::chrono::seconds(30));
  // Scripts still waiting for a result fail as their webviews go away, and
  // whoever waits for them hears of it before the task run time stops.
  std::vector<std::shared_ptr<InMemoryWebview>> webviews;
  {
    // The webviews are copied out so that the registry lock is free while they are worked on, and
    // the copies keep them alive meanwhile.
    std::lock_guard lock(registry_mutex_);
    for (const auto& [label, webview] : webviews_) webviews.push_back(webview);
  }
  for (const auto& webview : webviews) webview->fail_pending_scripts();
  // Runs the failures just posted and lets the tasks that waited for them finish. Those tasks may
  // need the main thread, so it has to pump before the next line joins the workers.
  settle(std::chrono::seconds(30));
  tasks_.reset();
  // Runs whatever was still posted while the workers were being joined.
  pump();
}

// The order is that of the labels, not of creation, because the map is sorted by label.
std::vector<std::shared_ptr<Window>> InMemoryShell::windows() const {
  std::lock_guard lock(registry_mutex_);
  std::vector<std::shared_ptr<Window>> all;
  for (const auto& [label, window] : windows_) all.push_back(window);
  return all;
}

std::shared_ptr<Window> InMemoryShell::window(std::string_view label) const {
  return window_record(label);
}

std::shared_ptr<Webview> InMemoryShell::webview(std::string_view label) const {
  return webview_record(label);
}

// An unknown label gives null. The caller shares ownership, so a record found here outlives its
// removal from the registry.
std::shared_ptr<InMemoryWindow> InMemoryShell::window_record(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second;
}

std::shared_ptr<InMemoryWebview> InMemoryShell::webview_record(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  auto found = webviews_.find(label);
  return found == webviews_.end() ? nullptr : found->second;
}

// Runs wholly on the main thread, so no other creation comes between the label check and the
// registration. A waiting refusal is used up only after the label has passed both checks: a
// request for a label already taken leaves it for the next one.
Result<std::shared_ptr<Window>> InMemoryShell::create_window(WindowSettings settings) {
  return on_main([&]() -> Result<std::shared_ptr<Window>> {
    if (settings.label.empty()) return Error("A window needs a label");
    if (label_taken(settings.label)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    if (auto refused = take_refusal(refused_creations_, settings.label)) return Error(*refused);
    // Read now because the settings are moved into the window on the next line.
    const bool take_focus = settings.focus;
    auto window = std::make_shared<InMemoryWindow>(*this, std::move(settings));
    {
      // The window and its UI webview are entered under one label and one lock, so a worker sees
      // both or neither.
      std::lock_guard lock(registry_mutex_);
      windows_.emplace(window->label(), window);
      webviews_.emplace(window->label(), window->ui_);
    }
    if (take_focus) set_focus(window->label());
    return std::shared_ptr<Window>(window);
  });
}

// Both maps are checked because windows and webviews share one set of labels.
bool InMemoryShell::label_taken(std::string_view label) const {
  std::lock_guard lock(registry_mutex_);
  return webviews_.contains(label) || windows_.contains(label);
}

void InMemoryShell::register_webview(const std::shared_ptr<InMemoryWebview>& webview) {
  std::lock_guard lock(registry_mutex_);
  // An entry already under this label would be kept and the new webview ignored, so the label must
  // be free beforehand.
  webviews_.emplace(webview->label(), webview);
}

void InMemoryShell::unregister_webview(const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  webviews_.erase(label);
}

void InMemoryShell::forget_window(const std::string& label) {
  bool was_focused = false;
  {
    std::lock_guard lock(registry_mutex_);
    windows_.erase(label);
    webviews_.erase(label);
    focused_child_.erase(label);
    if (focused_ == label) {
      focused_.reset();
      was_focused = true;
    }
  }
  // Sent after the lock is released, because the mutex is not recursive and code reached from an
  // event may look up windows. By then the label is gone from the registry. A focused window
  // reports the lost focus first and its end second.
  if (was_focused) notify_window({WindowEvent::Kind::kUnfocused, label});
  notify_window({WindowEvent::Kind::kDestroyed, label});
}

void InMemoryShell::refuse_next_creation(std::string label, std::string reason) {
  std::lock_guard lock(registry_mutex_);
  // A second refusal for the same label replaces the reason, so they do not add up.
  refused_creations_[std::move(label)] = std::move(reason);
}

void InMemoryShell::refuse_next_close(std::string label, std::string reason) {
  std::lock_guard lock(registry_mutex_);
  refused_closes_[std::move(label)] = std::move(reason);
}

// Finds and removes the refusal under one lock, so each one stops a single request and the next
// goes through.
std::optional<std::string> InMemoryShell::take_refusal(
    std::map<std::string, std::string, std::less<>>& refusals, const std::string& label) {
  std::lock_guard lock(registry_mutex_);
  auto found = refusals.find(label);
  if (found == refusals.end()) return std::nullopt;
  std::string reason = std::move(found->second);
  refusals.erase(found);
  return reason;
}

}  // namespace zelo::shell::testing

// File dialogs, kept until the test answers them.

#include "shell/testing/in_memory_shell.h"

#include <cassert>
#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Only records the request and returns. From a worker it first waits for the main thread to pump,
// and the references stay valid during that wait.
void InMemoryShell::open_file_dialog(const std::string& window_label, FileDialogOptions options,
                                     FileDialogCallback on_choice) {
  on_main([&] {
    dialogs_.push_back(
        {DialogRequest::Kind::kOpen, window_label, std::move(options), std::move(on_choice)});
  });
}

void InMemoryShell::save_file_dialog(const std::string& window_label, FileDialogOptions options,
                                     FileDialogCallback on_choice) {
  on_main([&] {
    dialogs_.push_back(
        {DialogRequest::Kind::kSave, window_label, std::move(options), std::move(on_choice)});
  });
}

// Open and save requests share one queue, so this answers the oldest of either kind. The paths, or
// their absence, reach the callback unchanged.
void InMemoryShell::answer_next_dialog(std::optional<std::vector<std::string>> paths) {
  assert(is_main_thread());
  assert(!dialogs_.empty());
  auto request = std::move(dialogs_.front());
  // The request leaves the queue before its callback runs, so a callback that opens another dialog
  // finds a consistent queue.
  dialogs_.pop_front();
  request.on_choice(std::move(paths));
}

}  // namespace zelo::shell::testing

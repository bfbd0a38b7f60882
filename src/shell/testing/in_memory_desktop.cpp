// The desktop around the browser: its folders, the file manager, the person's
// last input and a second start of the program.

#include "shell/testing/in_memory_shell.h"

#include <cassert>
#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Fails until a folder has been set, and returns a copy so that the caller holds nothing that the
// lock guards.
Result<std::filesystem::path> InMemoryShell::app_data_directory() const {
  std::lock_guard lock(registry_mutex_);
  if (!data_directory_) return Error("The application data directory is unknown");
  return *data_directory_;
}

void InMemoryShell::set_app_data_directory(std::filesystem::path folder) {
  std::lock_guard lock(registry_mutex_);
  data_directory_ = std::move(folder);
}

Result<std::filesystem::path> InMemoryShell::download_directory() const {
  std::lock_guard lock(registry_mutex_);
  if (!download_directory_) return Error("The download folder is unknown");
  return *download_directory_;
}

void InMemoryShell::set_download_directory(std::filesystem::path folder) {
  std::lock_guard lock(registry_mutex_);
  download_directory_ = std::move(folder);
}

void InMemoryShell::reveal_file(const std::filesystem::path& path,
                                std::function<void(Result<void>)> done) {
  // The outcome is copied when the call is made, so a later set_reveal_result does not change an
  // answer already on its way.
  Result<void> outcome;
  {
    std::lock_guard lock(registry_mutex_);
    revealed_.push_back(path);
    outcome = reveal_result_;
  }
  // The answer is posted even when the caller is on the main thread, so `done` runs in a later
  // pump, never inside this call, and without the registry lock.
  post_to_main([done = std::move(done), outcome = std::move(outcome)]() mutable {
    done(std::move(outcome));
  });
}

std::vector<std::filesystem::path> InMemoryShell::revealed_files() const {
  std::lock_guard lock(registry_mutex_);
  return revealed_;
}

void InMemoryShell::set_reveal_result(Result<void> result) {
  std::lock_guard lock(registry_mutex_);
  reveal_result_ = std::move(result);
}

UserInput InMemoryShell::last_user_input() const {
  std::lock_guard lock(registry_mutex_);
  return input_;
}

void InMemoryShell::record_user_input() { record_user_input_at(std::chrono::steady_clock::now()); }

// The count follows the calls and not the times: recording 10 s and then 5 s leaves count 2 and
// `at` 5 s.
void InMemoryShell::record_user_input_at(std::chrono::steady_clock::time_point at) {
  std::lock_guard lock(registry_mutex_);
  ++input_.count;
  input_.at = at;
}

// Replaces the earlier handler. A caller on a worker blocks here until the main thread pumps,
// which is why capturing by reference is sound.
void InMemoryShell::set_second_instance_handler(
    std::function<void(std::vector<std::string>, std::string)> handler) {
  on_main([&] { second_instance_handler_ = std::move(handler); });
}

// Calls the handler directly, without the queue, so its effects are there on return. With no
// handler set the arguments are dropped.
void InMemoryShell::start_second_instance(std::vector<std::string> args, std::string cwd) {
  assert(is_main_thread());
  if (second_instance_handler_) second_instance_handler_(std::move(args), std::move(cwd));
}

}  // namespace zelo::shell::testing

#pragma once

// Shared by the in-memory shell's own files: `on_main` runs a piece of work on
// the main thread, at once when called there, and hands back its result.

#include <optional>
#include <type_traits>
#include <utility>

#include "shell/testing/in_memory_shell.h"

namespace zelo::shell::testing {

template <typename F>
auto InMemoryShell::on_main(F&& work) -> decltype(work()) {
  using R = decltype(work());
  if (is_main_thread()) return work();
  if constexpr (std::is_void_v<R>) {
    run_on_main([&] { work(); });
  } else {
    std::optional<R> out;
    run_on_main([&] { out.emplace(work()); });
    return std::move(*out);
  }
}

}  // namespace zelo::shell::testing

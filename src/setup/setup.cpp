#include "setup/setup.h"

#include <cstdio>
#include <cstdlib>

namespace zelo::setup {
namespace {

[[noreturn]] void poisoned(const char* member) {
  std::fprintf(stderr, "%s lock poisoned\n", member);
  std::fflush(stderr);
  std::exit(101);
}

}  // namespace

Result<void> setup_application(shell::Application&, const browser::BrowserState& state,
                               LaunchOutcome launch) {
  if (launch.ok() && launch.value()) {
    auto slot = state.launch_request->lock();
    if (!slot) poisoned("launch request");
    **slot = launch.value();
  }
  return {};
}

}  // namespace zelo::setup

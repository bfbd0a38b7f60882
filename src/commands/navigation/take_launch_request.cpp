/*
 * Hands the stored launch request to a trusted caller and empties its slot.
 */
#include "commands/navigation/take_launch_request.h"

#include <utility>

#include "browser_state/tabs/list/labels.h"

namespace zelo::commands {

Result<std::optional<records::LaunchRequest>> take_launch_request(const std::string& caller,
                                                                  const browser::BrowserState& state) {
  // Testing before the slot is touched keeps a refused caller from using up the request.
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Launch arguments are only available to the trusted browser UI");
  }
  auto held = state.launch_request->lock();
  if (!held) return Error(std::string(browser::kLaunchRequestUnavailable));
  // Reading and emptying happen under one lock, so two calls cannot both receive the request.
  return std::exchange(**held, std::nullopt);
}

}  // namespace zelo::commands

#pragma once

// The launch request the UI of window "main" opens with.

#include <optional>
#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/launch_request.h"

namespace zelo::commands {

// The launch request of the first start, once: later calls answer nothing.
Result<std::optional<records::LaunchRequest>> take_launch_request(const std::string& caller,
                                                                  const browser::BrowserState& state);

}  // namespace zelo::commands

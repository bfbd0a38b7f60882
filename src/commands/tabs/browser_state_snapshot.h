#pragma once

// The tab list a browser window's UI starts from.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"

namespace zelo::commands {

// The tabs of the calling browser window.
Result<records::TabsSnapshot> get_browser_state(const std::string& caller,
                                                const browser::BrowserState& state);

}  // namespace zelo::commands

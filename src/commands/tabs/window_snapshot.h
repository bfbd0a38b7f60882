#pragma once

#include <string_view>

#include "browser/tabs/browser_state.h"
#include "records/browser_tab.h"
#include "result.h"

namespace zelo::commands {

// The calling window's tabs as the tab commands answer them; takes `tabs`
// ("Browser state is unavailable").
Result<records::TabsSnapshot> window_snapshot(const browser::BrowserState& state,
                                              std::string_view window_label);

}  // namespace zelo::commands

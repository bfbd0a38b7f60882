#pragma once

// Choosing the active tab of the calling browser window and the order of its
// tabs. Each answers the calling window's TabsSnapshot; only the trusted
// browser UI may call.

#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/browser_tab.h"
#include "shell/shell.h"

namespace zelo::commands {

// Makes the tab the window's only active tab. An id that names none of the
// window's tabs leaves the window without an active tab.
Result<records::TabsSnapshot> select_tab(shell::Application& app, const std::string& caller,
                                         const browser::BrowserState& state,
                                         const std::string& tab_id);

// Puts the window's tabs in the given order, which must name each of them
// exactly once; the tabs of other windows keep their places in the list.
Result<records::TabsSnapshot> reorder_tabs(shell::Application& app, const std::string& caller,
                                           const browser::BrowserState& state,
                                           const std::vector<std::string>& tab_ids);

// Activates the tab after the active one (before it when `backwards`),
// wrapping around, in the strip order `ordered_tab_ids` gives (its unknown
// and repeated ids skipped, the tabs it leaves out following in list order),
// or the window's own order.
Result<records::TabsSnapshot> cycle_tab(shell::Application& app, const std::string& caller,
                                        const browser::BrowserState& state, bool backwards,
                                        const std::optional<std::vector<std::string>>& ordered_tab_ids);

}  // namespace zelo::commands

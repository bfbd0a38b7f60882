#pragma once

// The row the user clicked in an address-suggestions popup: the owner
// window's active tab goes to that address, as the address bar would send
// it there, and the popup closes.

#include <string>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

// The caller must be a popup labelled "address-suggestions-" followed by a
// browser window's label (its owner). The address goes through
// `normalize_address`; the owner's active tab is then navigated like
// `navigate` does (record, "browser://tabs-changed", session, layout, the
// engine), and the popup is closed. A failure leaves the popup open.
Result<void> select_address_suggestion(shell::Application& app, const browser::BrowserState& state,
                                       const std::string& caller, const std::string& url);

}  // namespace zelo::commands

#pragma once

// Command bodies that need only the browser state: taking the launch
// request, the calling window's tabs, the download list, and the commands
// whose feature this platform does not offer (they check their caller and
// arguments, then answer their fixed sentence).

#include <optional>
#include <string>
#include <vector>

#include "browser/tabs/browser_state.h"
#include "dispatch/command_table.h"
#include "records/browser_tab.h"
#include "records/download.h"
#include "records/launch_request.h"
#include "records/page_payloads.h"
#include "result.h"

namespace zelo::commands {

Result<std::optional<records::LaunchRequest>> take_launch_request(const std::string& caller,
                                                                  const browser::BrowserState& state);
Result<records::TabsSnapshot> get_browser_state(const std::string& caller,
                                                const browser::BrowserState& state);
Result<std::vector<records::DownloadRecord>> get_downloads(const std::string& caller,
                                                           const browser::BrowserState& state);
Error control_downloads_popover(const std::string& caller, const std::string& action,
                                const records::SecurityPopoverAnchor& anchor);
// The body of toggle_page_security_popover and update_page_security_popover.
Error page_security_popover(const std::string& caller);
Error save_full_page_screenshot();

void register_core_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

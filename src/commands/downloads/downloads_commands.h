#pragma once

// The download commands.

#include <string>
#include <vector>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "dispatch/command_table.h"
#include "records/download.h"
#include "records/page_payloads.h"

namespace zelo::commands {

Result<std::vector<records::DownloadRecord>> get_downloads(const std::string& caller,
                                                           const browser::BrowserState& state);
// This platform has no native downloads popover: the caller and the request
// are checked, then the fixed sentence is the answer.
Error control_downloads_popover(const std::string& caller, const std::string& action,
                                const records::SecurityPopoverAnchor& anchor);

void register_downloads_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

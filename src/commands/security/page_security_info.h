#pragma once

// What the page-security control shows of a website tab: its origin, whether
// it came over a trusted HTTPS connection, its location, camera and
// microphone permission states, and whether it plays sound.
//
// The facts come from a script that runs in the shell's isolated world, so
// the page can neither override what it calls nor pre-set its permission
// cache, and `secureHttps` also needs the engine's own TLS state of the page
// to be free of certificate errors.

#include <functional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "records/page_payloads.h"
#include "shell/shell.h"

namespace zelo::commands {

// The page global (in the isolated world) that caches the permission states.
inline constexpr std::string_view kSecurityPermissionStateGlobal = "__zeloSecurityPermissionState";

// The probe: one expression whose value is the PageSecurityInfo as JSON text.
std::string_view security_info_script();

// Reads the tab's security facts and hands them to `done` once, on a worker
// of the task run time (or at once for a refused caller or tab). The caller
// must be the trusted browser UI and the tab one of its window's tabs.
void get_page_security_info(shell::Application& app, const std::string& caller,
                            const browser::BrowserState& state, const std::string& tab_id,
                            std::function<void(Result<records::PageSecurityInfo>)> done);

}  // namespace zelo::commands

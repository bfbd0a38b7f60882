#pragma once

// The commands by which a browser window's UI moves one of its own website
// tabs: back, forward, reload, stop and navigate. Each names the tab by id; a
// tab of another window counts as not there. They run at once on the main
// thread.
//
// Back, forward and stop use the engine's own calls, not page scripts, so a
// page cannot redefine what the toolbar buttons do.
//
// What each changes (tabs-changed means "browser://tabs-changed" to every
// browser window, sent while `tabs` is held; saved means `save_session`):
//   go_back, go_forward  one step through the tab's own list when there is
//                        one (and the engine's back or forward then);
//                        tabs-changed and saved even without a step
//   stop_loading         the engine stops; `loading` cleared; tabs-changed, saved
//   reload               the engine reloads; nothing else
//   navigate             `url` and `loading` set, tabs-changed, saved, laid
//                        out, then the engine navigates

#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "dispatch/command_table.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kNavigationOnlyForUi =
    "Navigation is only available from the trusted browser UI";
inline constexpr std::string_view kTabNoLongerExists = "That tab no longer exists";

Result<void> go_back(shell::Application& app, const browser::BrowserState& state,
                     std::string_view caller, std::string_view tab_id);
Result<void> go_forward(shell::Application& app, const browser::BrowserState& state,
                        std::string_view caller, std::string_view tab_id);
Result<void> reload(shell::Application& app, const browser::BrowserState& state,
                    std::string_view caller, std::string_view tab_id);
Result<void> stop_loading(shell::Application& app, const browser::BrowserState& state,
                          std::string_view caller, std::string_view tab_id);
// `text` is what the user typed, or a URL; it goes through
// `normalize_address` first.
Result<void> navigate(shell::Application& app, const browser::BrowserState& state,
                      std::string_view caller, std::string_view tab_id, std::string_view text);

void register_navigation_commands(dispatch::CommandTable& table);

}  // namespace zelo::commands

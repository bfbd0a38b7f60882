#pragma once

// The tab drag under way: while the user drags a tab (or a tab folder) in a
// browser window's tab strip, its UI says when the drag starts and when it
// ends. There is one drag record for the whole application (`drag_window`,
// `drag_tab_id`, `drag_target_tab_id`): a drag started in one window replaces
// one of another, and a drag ending anywhere clears it. Runs at once on the
// main thread; no event, no session save.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "shell/shell.h"

namespace zelo::commands {

inline constexpr std::string_view kTabDragOnlyForWindows = "Tab drag layout is only available to browser windows";
inline constexpr std::string_view kDragTargetNotInWindow =
    "The tab drag target does not belong to this browser window";
inline constexpr std::string_view kDraggedTabNotInWindow =
    "The dragged tab does not belong to this browser window";

// A drag starts (`dragging`: the dragged tab, none for a folder, and the tab
// it refers to, by default the window's active tab) or ends (the ids are not
// looked at). The tab webviews are laid out again either way.
Result<void> set_tab_dragging(shell::Application& app, const browser::BrowserState& state,
                              std::string_view caller, bool dragging,
                              const std::optional<std::string>& tab_id,
                              const std::optional<std::string>& target_tab_id);

}  // namespace zelo::commands

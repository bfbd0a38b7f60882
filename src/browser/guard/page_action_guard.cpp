/*
 * Ties a link request to a window and a private flag, and decides whether a website tab may act,
 * both from the caller's webview label. The admission tests run from the tab's place on screen to
 * the activity gate, so a request refused for its window never reaches the rate limit.
 */
#include "browser/guard/page_action_guard.h"

#include <optional>

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"

namespace zelo::browser {

Result<LinkRequestSource> link_request_source(const BrowserState& state, std::string_view caller) {
  auto tabs = state.tabs->lock();
  if (!tabs) return Error(std::string(kBrowserStateUnavailable));
  if (is_trusted_browser_label(caller)) {
    // Stays not private when no tab of this window is active.
    LinkRequestSource source{.is_private = false, .window_label = std::string(caller)};
    for (const auto& tab : **tabs) {
      if (tab.window_label == caller && tab.active) {
        source.is_private = tab.is_private;
        break;
      }
    }
    return source;
  }
  const std::optional<std::string_view> tab_id = tab_id_of_webview(caller);
  if (tab_id) {
    for (const auto& tab : **tabs) {
      if (tab.id == *tab_id) return LinkRequestSource{.is_private = tab.is_private, .window_label = tab.window_label};
    }
  }
  return Error(std::string(kLinkSourceUnknown));
}

Result<void> check_page_action(shell::Application& app, const BrowserState& state,
                               std::string_view caller, PageActionKind kind) {
  const std::optional<std::string_view> tab_id = tab_id_of_webview(caller);
  // A label that yields no tab id passes every test below, so this check alone does not prove that
  // the caller is known.
  if (!tab_id) return {};
  auto window = is_tab_on_screen(state, *tab_id);
  if (!window) return window.error();
  if (!*window) return Error(std::string(kNotOnScreen));
  if (!is_window_focused(app, **window)) return Error(std::string(kWindowNotFocused));
  ActivityGate& gate = *state.activity_gate;
  if (!gate.has_recent_user_input(app.last_user_input())) return Error(std::string(kNeedsUserInput));
  if (!gate.rate_limit(page_action_kind_text(kind), *tab_id, page_action_limit(kind))) {
    return Error(std::string(kRateLimited));
  }
  // Consuming comes last, so a refused open leaves the press unused. The result still counts,
  // because another open may have used the press since the test above. A query never consumes it.
  if (kind == PageActionKind::kOpen && !gate.consume_user_gesture(app.last_user_input())) {
    return Error(std::string(kNeedsUserInput));
  }
  return {};
}

void clear_rate_limits(const BrowserState& state, std::string_view tab_id) {
  state.activity_gate->clear_rate_limits(tab_id);
}

}  // namespace zelo::browser

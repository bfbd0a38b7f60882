/*
 * Moves, reloads, stops and navigates a window's own tabs, and registers the commands for it. A
 * command first resolves the tab id to a webview, then takes the tabs lock to change the record
 * and announce it, and saves the session after releasing the lock. Because the lookup and the
 * change are separate steps, the tab is looked up again under the lock. The registered handlers
 * only pass context along and turn the result into a reply.
 */
#include "commands/navigation/navigation_commands.h"

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "commands/navigation/take_launch_request.h"
#include "records/launch_request_json.h"
#include "session/session_file.h"
#include "url/address.h"

namespace zelo::commands {
namespace {

using browser::kBrowserStateUnavailable;

// The caller test and the tab lookup every tab command here opens with: the
// tab's webview.
Result<std::shared_ptr<shell::Webview>> open_tab(shell::Application& app,
                                                 const browser::BrowserState& state,
                                                 std::string_view caller, std::string_view tab_id) {
  return browser::ensure_ui_tab(app, state, caller, tab_id, kNavigationOnlyForUi);
}

enum class Direction { kBack, kForward };

// Back and forward differ only in which way the record and the engine move, so both share this
// body and its order of steps.
Result<void> step(shell::Application& app, const browser::BrowserState& state, std::string_view caller,
                  std::string_view tab_id, Direction direction) {
  auto webview = open_tab(app, state, caller, tab_id);
  if (!webview) return webview.error();
  {
    // The guard covers the record change, the engine call and the event, and ends with this block
    // so that save_session runs without it.
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(kBrowserStateUnavailable));
    records::BrowserTab* tab = browser::find_tab_in_window(**tabs, tab_id, caller);
    // The tab existed when open_tab ran, but the lock was not held since then, so it may have been
    // closed in between.
    if (tab == nullptr) return Error(std::string(kTabNoLongerExists));
    const bool forward = direction == Direction::kForward;
    // The tab's own list decides whether there is anywhere to go. Going back from its first entry
    // yields false: the engine is not called, yet the event and the save below still happen.
    if (browser::step_tab_history(*tab, forward)) {
      auto moved = forward ? (*webview)->go_forward() : (*webview)->go_back();
      if (!moved) return moved.error();
    }
    browser::emit_tabs_changed(app, **tabs);
  }
  return session::save_session(app, state);
}

}  // namespace

Result<void> go_back(shell::Application& app, const browser::BrowserState& state,
                     std::string_view caller, std::string_view tab_id) {
  return step(app, state, caller, tab_id, Direction::kBack);
}

Result<void> go_forward(shell::Application& app, const browser::BrowserState& state,
                        std::string_view caller, std::string_view tab_id) {
  return step(app, state, caller, tab_id, Direction::kForward);
}

Result<void> reload(shell::Application& app, const browser::BrowserState& state,
                    std::string_view caller, std::string_view tab_id) {
  auto webview = open_tab(app, state, caller, tab_id);
  if (!webview) return webview.error();
  // No record is changed here, so neither the lock nor a save is needed.
  return (*webview)->reload();
}

Result<void> stop_loading(shell::Application& app, const browser::BrowserState& state,
                          std::string_view caller, std::string_view tab_id) {
  auto webview = open_tab(app, state, caller, tab_id);
  if (!webview) return webview.error();
  // The engine is stopped before the record is touched; if it refuses, loading keeps its value and
  // no event is sent.
  auto stopped = (*webview)->stop_loading();
  if (!stopped) return stopped.error();
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(kBrowserStateUnavailable));
    // A tab closed meanwhile is no failure: there is nothing left to stop.
    if (records::BrowserTab* tab = browser::find_tab_in_window(**tabs, tab_id, caller)) {
      tab->loading = false;
    }
    browser::emit_tabs_changed(app, **tabs);
  }
  return session::save_session(app, state);
}

Result<void> navigate(shell::Application& app, const browser::BrowserState& state,
                      std::string_view caller, std::string_view tab_id, std::string_view text) {
  // The caller is tested before the text is parsed, so an outside caller gets the refusal and
  // learns nothing about the address.
  if (!browser::is_trusted_browser_label(caller)) return Error(std::string(kNavigationOnlyForUi));
  auto address = url::normalize_address(text);
  // Unusable text ends the command before the tab is looked up, so the tab keeps its URL and
  // loading state.
  if (!address) return address.error();
  const std::string target = address->href();
  // The trust test has already been made above, so only the tab's membership of the caller's
  // window is left to establish.
  auto webview = browser::ensure_tab_in_window(app, state, caller, tab_id);
  if (!webview) return webview.error();
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return Error(std::string(kBrowserStateUnavailable));
    records::BrowserTab* tab = browser::find_tab_in_window(**tabs, tab_id, caller);
    if (tab == nullptr) return Error(std::string(kTabNoLongerExists));
    // The record takes the normalized address, not the typed text, so the UI and the engine are
    // given the same string.
    tab->url = target;
    tab->loading = true;
    browser::emit_tabs_changed(app, **tabs);
  }
  // Saving and layout come after the lock is released and before the engine starts; a failure in
  // either is the answer and the engine is not asked to navigate.
  if (auto saved = session::save_session(app, state); !saved) return saved;
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out;
  return (*webview)->navigate(target);
}

namespace {

using dispatch::Arguments;
using dispatch::CommandContext;
using dispatch::CommandReply;
using dispatch::null_reply;
using dispatch::Text;

// A command whose only argument is the tab it acts on.
template <auto Body>
void add_tab_command(dispatch::CommandTable& table, std::string_view name) {
  // Body is a template argument, so the handler captures nothing and each command gets its own
  // instantiation. Any function used here must accept application, state, caller and tab id in
  // that order.
  table.add(name, Arguments{Text{"tabId"}}, [](CommandContext& c, const std::string& tab_id) -> CommandReply {
    return null_reply(Body(c.app, c.state, c.caller_label, tab_id));
  });
}

}  // namespace

void register_navigation_commands(dispatch::CommandTable& table) {
  table.add("take_launch_request", Arguments{}, [](CommandContext& context) -> CommandReply {
    auto request = take_launch_request(context.caller_label, context.state);
    if (!request) return request.error();
    // A request that was already taken is an empty optional, which is serialized like any other
    // answer and is not an error.
    return records::serialize_launch_request(*request);
  });
  add_tab_command<go_back>(table, "go_back");
  add_tab_command<go_forward>(table, "go_forward");
  add_tab_command<reload>(table, "reload");
  add_tab_command<stop_loading>(table, "stop_loading");
  table.add("navigate", Arguments{Text{"tabId"}, Text{"url"}},
            [](CommandContext& c, const std::string& tab_id, const std::string& url) -> CommandReply {
              return null_reply(navigate(c.app, c.state, c.caller_label, tab_id, url));
            });
}

}  // namespace zelo::commands

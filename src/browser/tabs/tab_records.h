#pragma once

// Operations on tab records, tab lists, the recently closed list and splits,
// and the lookups from a window label to its tabs, bounds and webviews.
//
// The list operations take no lock: the caller holds the lock of the list it
// passes in. `browser_bounds` takes `view_bounds` and `ensure_tab_in_window`
// takes `tabs` themselves.

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "browser/tabs/browser_state.h"
#include "records/browser_tab.h"
#include "records/session.h"
#include "records/tab_split.h"
#include "result.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr std::size_t kTabHistoryLimit = 100;
inline constexpr std::size_t kRecentlyClosedLimit = 20;
inline constexpr std::string_view kNewTabTitle = "New Tab";
inline constexpr std::string_view kTabsChangedEvent = "browser://tabs-changed";
inline constexpr std::string_view kSplitChangedEvent = "browser://split-changed";
inline constexpr std::string_view kTabNotInWindow = "That tab does not belong to this browser window";
inline constexpr std::string_view kWebsiteViewUnavailable = "Website view is unavailable";

// ---- tab records

// A tab of window "main" (a restored tab).
records::BrowserTab new_tab_record(std::string id, std::string url, bool active);
// A tab of the given window. A private tab drops the URL: it starts blank
// with an empty back/forward list.
records::BrowserTab new_window_tab(std::string id, std::string url, bool active, bool is_private,
                                   std::string window_label);
// Moves one step through the tab's back/forward list; the URL it arrived at,
// or nothing (and no change) at either end.
std::optional<std::string> step_tab_history(records::BrowserTab& tab, bool forward);
// Records that the tab now shows `url`: the current entry again (a reload), a
// step to a neighbouring entry, or a new navigation that drops the entries
// ahead and keeps at most 100.
void record_tab_navigation(records::BrowserTab& tab, std::string url);
// Replaces the current entry (the page replaced its history entry).
void replace_tab_navigation(records::BrowserTab& tab, std::string url);
// The tab as the session file and the recently closed list keep it: its URL
// without user name and password (the live tab keeps what the engine shows).
records::SessionTab clone_session_tab(const records::BrowserTab& tab);

// ---- tab lists (the caller holds `tabs`)

// The first tab with that id, or null.
records::BrowserTab* find_tab_by_id(std::span<records::BrowserTab> tabs, std::string_view tab_id);
// The first tab with that id in that window, or null (another window's tab
// counts as not there).
records::BrowserTab* find_tab_in_window(std::span<records::BrowserTab> tabs, std::string_view tab_id,
                                        std::string_view window_label);
// The window's first tab whose `active` is set, or null.
const records::BrowserTab* find_active_tab(std::span<const records::BrowserTab> tabs,
                                           std::string_view window_label);

records::TabsSnapshot tabs_snapshot(std::span<const records::BrowserTab> tabs);
std::vector<records::BrowserTab> collect_window_tabs(std::span<const records::BrowserTab> tabs,
                                                     std::string_view window_label);
records::TabsSnapshot window_tabs_snapshot(std::span<const records::BrowserTab> tabs,
                                           std::string_view window_label);
// The saved tabs of the session file: every tab that is not private.
std::vector<records::SessionTab> collect_session_tabs(std::span<const records::BrowserTab> tabs);
void remove_window_tabs(std::vector<records::BrowserTab>& tabs, std::string_view window_label);

// ---- recently closed tabs (the caller holds `recently_closed`)

void push_recently_closed(std::vector<records::SessionTab>& list, records::SessionTab tab);
std::optional<records::SessionTab> pop_recently_closed(std::vector<records::SessionTab>& list);

// ---- splits and windows

std::optional<std::string> split_partner(const records::TabSplit& split, std::string_view tab_id);

// Sends every browser window its own TabsSnapshot as "browser://tabs-changed".
// The caller holds `tabs` and passes its content; failures are ignored.
void emit_tabs_changed(shell::Application& app, std::span<const records::BrowserTab> tabs);

// Tells the window's UI its split view: the split, or null when it has none.
// A failed delivery is ignored.
void emit_split_changed(shell::Application& app, std::string_view window_label,
                        const std::optional<records::TabSplit>& split);

// The window's tab area as its UI reported it, else the default area.
Result<records::ViewBounds> browser_bounds(const BrowserState& state, std::string_view window_label);

// The webview of a tab that belongs to the given window. Takes `tabs`: the
// caller must not hold it.
Result<std::shared_ptr<shell::Webview>> ensure_tab_in_window(shell::Application& app,
                                                              const BrowserState& state,
                                                              std::string_view window_label,
                                                              std::string_view tab_id);

// For a command only the trusted browser UI may send about one of its own
// window's tabs: `refusal` when the caller is not the trusted browser UI,
// else `ensure_tab_in_window` for the caller's window.
Result<std::shared_ptr<shell::Webview>> ensure_ui_tab(shell::Application& app, const BrowserState& state,
                                                      std::string_view caller, std::string_view tab_id,
                                                      std::string_view refusal);

// The webview labelled "page-" followed by the tab id.
Result<std::shared_ptr<shell::Webview>> tab_webview(shell::Application& app, std::string_view tab_id);

}  // namespace zelo::browser

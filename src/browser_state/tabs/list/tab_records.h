#pragma once

// Operations on tab records, tab lists, the recently closed list and splits.
// They take no lock: the caller holds the lock of the list it passes in.

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "records/browser_tab.h"
#include "records/session.h"
#include "records/tab_split.h"

namespace zelo::browser {

inline constexpr std::size_t kTabHistoryLimit = 100;
inline constexpr std::size_t kRecentlyClosedLimit = 20;
inline constexpr std::string_view kNewTabTitle = "New Tab";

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

// ---- splits

std::optional<std::string> split_partner(const records::TabSplit& split, std::string_view tab_id);

}  // namespace zelo::browser

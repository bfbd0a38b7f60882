/*
 * Keeps each tab's back/forward list, address and button flags in step, and copies tabs out for
 * the UI and the session file. A tab's history_index names the entry on show, and every function
 * that moves it also sets url and the two flags. The list functions filter or search in list
 * order, so the first match wins. Nothing here loads a page or tells a window; callers do that
 * with the changed records.
 */
#include "browser_state/tabs/list/tab_records.h"

#include <algorithm>
#include <utility>

#include "browser_state/tabs/list/labels.h"
#include "url/address.h"

namespace zelo::browser {

using records::BrowserTab;
using records::SessionTab;
using records::TabsSnapshot;

namespace {

// Both flags come from the index alone: with 3 entries and index 2, back is possible and forward
// is not. The sum on the left avoids size() - 1, which would wrap round for an empty list.
void recompute_flags(BrowserTab& tab) {
  tab.can_go_back = tab.history_index != 0;
  tab.can_go_forward = tab.history_index + 1 < tab.history.size();
}

}  // namespace

BrowserTab new_tab_record(std::string id, std::string url, bool active) {
  return new_window_tab(std::move(id), std::move(url), active, false,
                        std::string(kMainWindowLabel));
}

BrowserTab new_window_tab(std::string id, std::string url, bool active, bool is_private,
                          std::string window_label) {
  BrowserTab tab;
  tab.id = std::move(id);
  tab.window_label = std::move(window_label);
  tab.title = std::string(kNewTabTitle);
  tab.active = active;
  tab.is_private = is_private;
  if (!is_private) {
    // The history gets its copy before the URL is moved away. An empty URL adds no entry, so the
    // first recorded navigation becomes entry 0 and there is no blank page to go back to.
    if (!url.empty()) tab.history.push_back(url);
    tab.url = std::move(url);
  }
  return tab;
}

// Changes the record only. When the page then reports the same URL, record_tab_navigation finds it
// at the current entry and leaves the index alone.
std::optional<std::string> step_tab_history(BrowserTab& tab, bool forward) {
  if (forward) {
    if (tab.history_index + 1 >= tab.history.size()) return std::nullopt;
    ++tab.history_index;
  } else {
    if (tab.history_index == 0 || tab.history.empty()) return std::nullopt;
    --tab.history_index;
  }
  tab.url = tab.history[tab.history_index];
  recompute_flags(tab);
  return tab.url;
}

void record_tab_navigation(BrowserTab& tab, std::string url) {
  const auto n = tab.history.size();
  const auto i = tab.history_index;
  // The index and flags stay as they are, and the entries ahead survive a reload.
  if (i < n && tab.history[i] == url) {
    tab.url = std::move(url);
    return;
  }
  // The entry behind is tried before the one ahead. With a, b, a and index 1, arriving at a counts
  // as going back to index 0, not forward to 2.
  if (i > 0 && i - 1 < n && tab.history[i - 1] == url) {
    tab.history_index = i - 1;
    tab.url = std::move(url);
    tab.can_go_back = i - 1 != 0;
    tab.can_go_forward = true;
    return;
  }
  if (i + 1 < n && tab.history[i + 1] == url) {
    tab.history_index = i + 1;
    tab.url = std::move(url);
    tab.can_go_back = true;
    tab.can_go_forward = i + 2 < n;
    return;
  }
  // Drops the entries ahead of the current one: with 5 entries and index 2, three stay and the new
  // one becomes index 3. The test keeps an empty list from growing by a blank entry.
  if (n >= i + 1) tab.history.resize(i + 1);
  tab.history.push_back(url);
  // Entries go from the oldest end. A 101st entry removes the first one, and the index, set
  // afterwards from the new size, is 99.
  if (tab.history.size() > kTabHistoryLimit) {
    tab.history.erase(tab.history.begin(),
                      tab.history.begin() + static_cast<std::ptrdiff_t>(tab.history.size() - kTabHistoryLimit));
  }
  tab.history_index = tab.history.size() - 1;
  tab.url = std::move(url);
  tab.can_go_back = tab.history_index != 0;
  tab.can_go_forward = false;
}

void replace_tab_navigation(BrowserTab& tab, std::string url) {
  if (tab.history.empty()) {
    tab.history.push_back(url);
    tab.history_index = 0;
  } else {
    // The index must lie inside the list here; entries behind and ahead are kept.
    tab.history[tab.history_index] = url;
  }
  tab.url = std::move(url);
  recompute_flags(tab);
}

SessionTab clone_session_tab(const BrowserTab& tab) {
  return SessionTab{tab.id, url::without_credentials(tab.url), tab.title, tab.zoom};
}

// The pointer leads into the caller's list, so it is good only while that list stays locked and no
// tab is added or removed.
BrowserTab* find_tab_by_id(std::span<BrowserTab> tabs, std::string_view tab_id) {
  auto found = std::find_if(tabs.begin(), tabs.end(), [&](const BrowserTab& tab) { return tab.id == tab_id; });
  return found == tabs.end() ? nullptr : &*found;
}

BrowserTab* find_tab_in_window(std::span<BrowserTab> tabs, std::string_view tab_id,
                               std::string_view window_label) {
  auto found = std::find_if(tabs.begin(), tabs.end(), [&](const BrowserTab& tab) {
    return tab.id == tab_id && tab.window_label == window_label;
  });
  return found == tabs.end() ? nullptr : &*found;
}

const BrowserTab* find_active_tab(std::span<const BrowserTab> tabs, std::string_view window_label) {
  auto found = std::find_if(tabs.begin(), tabs.end(), [&](const BrowserTab& tab) {
    return tab.active && tab.window_label == window_label;
  });
  return found == tabs.end() ? nullptr : &*found;
}

TabsSnapshot tabs_snapshot(std::span<const BrowserTab> tabs) {
  TabsSnapshot snapshot;
  snapshot.tabs.assign(tabs.begin(), tabs.end());
  // In a list that mixes windows this is the first active tab of any of them; window_tabs_snapshot
  // filters first to get the window's own.
  auto active = std::find_if(tabs.begin(), tabs.end(), [](const BrowserTab& tab) { return tab.active; });
  if (active != tabs.end()) snapshot.active_tab_id = active->id;
  return snapshot;
}

std::vector<BrowserTab> collect_window_tabs(std::span<const BrowserTab> tabs,
                                            std::string_view window_label) {
  std::vector<BrowserTab> collected;
  for (const auto& tab : tabs) {
    if (tab.window_label == window_label) collected.push_back(tab);
  }
  return collected;
}

TabsSnapshot window_tabs_snapshot(std::span<const BrowserTab> tabs, std::string_view window_label) {
  return tabs_snapshot(collect_window_tabs(tabs, window_label));
}

std::vector<SessionTab> collect_session_tabs(std::span<const BrowserTab> tabs) {
  std::vector<SessionTab> saved;
  for (const auto& tab : tabs) {
    if (!tab.is_private) saved.push_back(clone_session_tab(tab));
  }
  return saved;
}

void remove_window_tabs(std::vector<BrowserTab>& tabs, std::string_view window_label) {
  std::erase_if(tabs, [&](const BrowserTab& tab) { return tab.window_label == window_label; });
}

void push_recently_closed(std::vector<SessionTab>& list, SessionTab tab) {
  list.insert(list.begin(), std::move(tab));
  // The newest tab is at the front, so cutting the end drops the one closed longest ago.
  if (list.size() > kRecentlyClosedLimit) list.resize(kRecentlyClosedLimit);
}

std::optional<SessionTab> pop_recently_closed(std::vector<SessionTab>& list) {
  if (list.empty()) return std::nullopt;
  SessionTab front = std::move(list.front());
  list.erase(list.begin());
  return front;
}

std::optional<std::string> split_partner(const records::TabSplit& split, std::string_view tab_id) {
  if (tab_id == split.first_tab_id) return split.second_tab_id;
  if (tab_id == split.second_tab_id) return split.first_tab_id;
  return std::nullopt;
}

}  // namespace zelo::browser

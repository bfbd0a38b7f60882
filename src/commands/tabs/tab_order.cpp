/*
 * Changes which tab of the calling window is active, or the order of its tabs, in one list that
 * holds the tabs of several windows. `select_tab` and `cycle_tab` set the active flags under the
 * `tabs` lock, send the new list to the UI, release the lock and finish through
 * `settle_selection`. `reorder_tabs` moves records only among the places its window already holds,
 * and takes its answer before letting go of the lock. Tabs of other windows are skipped by label
 * throughout.
 */
#include "commands/tabs/tab_order.h"

#include <algorithm>
#include <map>
#include <set>

#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "commands/tabs/tab_steps.h"
#include "session/session_file.h"

namespace zelo::commands {

using browser::BrowserState;
using records::BrowserTab;
using records::TabsSnapshot;

namespace {

Error state_unavailable() { return Error(std::string(browser::kBrowserStateUnavailable)); }

// Sets and clears the flag in one pass, leaving other windows' tabs untouched. An id that matches
// nothing in the window therefore clears the flag on all of its tabs.
void activate_only(std::vector<BrowserTab>& tabs, const std::string& window_label,
                   std::string_view tab_id) {
  for (auto& tab : tabs) {
    if (tab.window_label == window_label) tab.active = tab.id == tab_id;
  }
}

// The window's strip as `ordered` gives it: the listed tabs first (unknown
// and repeated ids skipped), then the others in list order.
std::vector<std::string> strip_order(const std::vector<BrowserTab>& tabs,
                                     const std::string& window_label,
                                     const std::optional<std::vector<std::string>>& ordered) {
  std::vector<std::string> window_ids;
  for (const auto& tab : tabs) {
    if (tab.window_label == window_label) window_ids.push_back(tab.id);
  }
  if (!ordered) return window_ids;
  // `in_window` drops foreign ids and `taken` drops repeats; `taken` then also tells the second
  // loop which tabs are still missing. With window tabs A, B, C and `ordered` C, X, C, A, the
  // strip is C, A, B. The result thus holds each tab of the window once, whatever the caller sent.
  const std::set<std::string> in_window(window_ids.begin(), window_ids.end());
  std::set<std::string> taken;
  std::vector<std::string> strip;
  for (const auto& id : *ordered) {
    if (in_window.contains(id) && taken.insert(id).second) strip.push_back(id);
  }
  for (const auto& id : window_ids) {
    if (taken.insert(id).second) strip.push_back(id);
  }
  return strip;
}

// After a change of the active tab: save, lay out, answer.
Result<TabsSnapshot> settle_selection(shell::Application& app, const std::string& caller,
                                      const BrowserState& state) {
  // Callers must have released the `tabs` lock by now, because `window_snapshot` takes it again.
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  if (auto laid_out = browser::layout_tab_webviews(app, state); !laid_out) return laid_out.error();
  return window_snapshot(state, caller);
}

}  // namespace

Result<TabsSnapshot> select_tab(shell::Application& app, const std::string& caller,
                                const BrowserState& state, const std::string& tab_id) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be selected from the trusted browser UI");
  }
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    activate_only(**tabs, caller, tab_id);
    browser::emit_tabs_changed(app, **tabs);
  }
  return settle_selection(app, caller, state);
}

Result<TabsSnapshot> reorder_tabs(shell::Application& app, const std::string& caller,
                                  const BrowserState& state, const std::vector<std::string>& tab_ids) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be reordered from the trusted browser UI");
  }
  TabsSnapshot snapshot;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    auto& list = **tabs;
    // The keys are views into `tab_ids`, which outlives the map. `emplace` ignores a repeated id,
    // so a repeat leaves the map smaller than the list; the size check below relies on this.
    std::map<std::string_view, std::size_t> index;
    for (std::size_t i = 0; i < tab_ids.size(); ++i) index.emplace(tab_ids[i], i);
    std::vector<std::size_t> slots;
    for (std::size_t i = 0; i < list.size(); ++i) {
      if (list[i].window_label == caller) slots.push_back(i);
    }
    // No repeats, equal counts and every window tab found in the map together mean that the given
    // ids are exactly the window's tabs. An unknown id fails too, because it takes the place of a
    // real one. Nothing has been changed yet when the order is refused.
    const bool exact = index.size() == tab_ids.size() && slots.size() == tab_ids.size() &&
                       std::all_of(slots.begin(), slots.end(),
                                   [&](std::size_t slot) { return index.contains(list[slot].id); });
    if (!exact) return Error("The new tab order does not match the open tabs");

    std::vector<BrowserTab> ordered;
    for (std::size_t slot : slots) ordered.push_back(list[slot]);
    std::stable_sort(ordered.begin(), ordered.end(), [&](const BrowserTab& a, const BrowserTab& b) {
      return index.at(a.id) < index.at(b.id);
    });
    // Writes the sorted copies back into the same slots. With list A1, B1, A2, A3 and the order
    // A3, A1, A2, slots 0, 2 and 3 are refilled and the list becomes A3, B1, A1, A2. The active
    // flag travels with its record.
    for (std::size_t i = 0; i < slots.size(); ++i) list[slots[i]] = std::move(ordered[i]);
    browser::emit_tabs_changed(app, list);
    snapshot = browser::window_tabs_snapshot(list, caller);
  }
  if (auto saved = session::save_session(app, state); !saved) return saved.error();
  return snapshot;
}

Result<TabsSnapshot> cycle_tab(shell::Application& app, const std::string& caller,
                               const BrowserState& state, bool backwards,
                               const std::optional<std::vector<std::string>>& ordered_tab_ids) {
  if (!browser::is_trusted_browser_label(caller)) {
    return Error("Tabs can only be cycled from the trusted browser UI");
  }
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return state_unavailable();
    const std::vector<std::string> strip = strip_order(**tabs, caller, ordered_tab_ids);
    if (!strip.empty()) {
      const auto n = static_cast<std::ptrdiff_t>(strip.size());
      // Stays 0 when no tab of the window is active, so cycling then counts from the first tab of
      // the strip.
      std::ptrdiff_t current = 0;
      for (std::ptrdiff_t i = 0; i < n; ++i) {
        auto tab = std::find_if((*tabs)->begin(), (*tabs)->end(),
                                [&](const BrowserTab& each) { return each.id == strip[i] && each.window_label == caller; });
        if (tab != (*tabs)->end() && tab->active) {
          current = i;
          break;
        }
      }
      // `%` keeps the sign of a negative number in C++, hence the added `n` and the second `%`.
      // With three tabs, going backwards from 0 gives -1, then 2; going forwards from 2 gives 3,
      // then 0. A single tab leads back to itself. The signed type is needed for the -1.
      const std::ptrdiff_t target = ((current + (backwards ? -1 : 1)) % n + n) % n;
      activate_only(**tabs, caller, strip[static_cast<std::size_t>(target)]);
    }
    browser::emit_tabs_changed(app, **tabs);
  }
  return settle_selection(app, caller, state);
}

}  // namespace zelo::commands

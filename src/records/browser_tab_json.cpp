/*
 * Turns tabs into the compact JSON that the UI receives, one object per tab inside a snapshot
 * object that also carries the active tab's id. Both snapshot forms end in one shared template,
 * which asks a predicate for each tab whether to write it. A ready TabsSnapshot admits every tab,
 * while the list of all windows' tabs is narrowed to one window label during the writing itself.
 */
#include "records/browser_tab_json.h"

namespace zelo::records {

void write_browser_tab_json(json::Writer& out, const BrowserTab& tab) {
  out.begin_object();
  out.key("id");
  out.string(tab.id);
  out.key("windowLabel");
  out.string(tab.window_label);
  out.key("url");
  out.string(tab.url);
  out.key("title");
  out.string(tab.title);
  out.key("loading");
  out.boolean(tab.loading);
  out.key("canGoBack");
  out.boolean(tab.can_go_back);
  out.key("canGoForward");
  out.boolean(tab.can_go_forward);
  out.key("active");
  out.boolean(tab.active);
  out.key("private");
  out.boolean(tab.is_private);
  out.key("zoom");
  out.f64(tab.zoom);
  out.end_object();
}

namespace {

// The snapshot object of the tabs that `included` admits, in list order.
template <typename Included>
void write_snapshot_of(json::Writer& out, std::span<const BrowserTab> tabs, std::string_view active_tab_id,
                       const Included& included) {
  out.begin_object();
  out.key("tabs");
  out.begin_array();
  for (const BrowserTab& tab : tabs) {
    if (included(tab)) write_browser_tab_json(out, tab);
  }
  out.end_array();
  out.key("activeTabId");
  out.string(active_tab_id);
  out.end_object();
}

}  // namespace

void write_tabs_snapshot_json(json::Writer& out, const TabsSnapshot& snapshot) {
  write_snapshot_of(out, snapshot.tabs, snapshot.active_tab_id, [](const BrowserTab&) { return true; });
}

std::string serialize_tabs_snapshot(TabsSnapshot snapshot) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  write_tabs_snapshot_json(out, snapshot);
  return text;
}

std::string serialize_window_tabs_snapshot(std::span<const BrowserTab> tabs,
                                           std::string_view window_label) {
  auto in_window = [window_label](const BrowserTab& tab) { return tab.window_label == window_label; };
  // Stays empty when no tab matches, so activeTabId is then written as "". Otherwise it views the
  // id inside the list, which is not changed during the call.
  std::string_view active_tab_id;
  for (const BrowserTab& tab : tabs) {
    // Both tests are needed, as each window can have its own active tab: with tab-1 active in
    // "main" and tab-2 active in "browser-window-2", the label "browser-window-2" skips tab-1 and
    // gives "tab-2".
    if (tab.active && in_window(tab)) {
      active_tab_id = tab.id;
      break;
    }
  }
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  write_snapshot_of(out, tabs, active_tab_id, in_window);
  return text;
}

}  // namespace zelo::records

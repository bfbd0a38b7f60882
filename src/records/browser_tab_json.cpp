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

void write_tabs_snapshot_json(json::Writer& out, const TabsSnapshot& snapshot) {
  out.begin_object();
  out.key("tabs");
  out.begin_array();
  for (const BrowserTab& tab : snapshot.tabs) write_browser_tab_json(out, tab);
  out.end_array();
  out.key("activeTabId");
  out.string(snapshot.active_tab_id);
  out.end_object();
}

std::string serialize_tabs_snapshot(TabsSnapshot snapshot) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  write_tabs_snapshot_json(out, snapshot);
  return text;
}

}  // namespace zelo::records

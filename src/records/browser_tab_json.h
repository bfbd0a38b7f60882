#pragma once

// JSON form of tabs and of the per-window snapshot (compact).

#include <span>
#include <string>
#include <string_view>

#include "json/writer.h"
#include "records/browser_tab.h"

namespace zelo::records {

// Keys id, windowLabel, url, title, loading, canGoBack, canGoForward, active,
// private, zoom; the back/forward list is never written.
void write_browser_tab_json(json::Writer& out, const BrowserTab& tab);
void write_tabs_snapshot_json(json::Writer& out, const TabsSnapshot& snapshot);
// The whole reply or event payload text.
std::string serialize_tabs_snapshot(TabsSnapshot snapshot);
// The same text for the snapshot of one window's tabs, written straight from
// the list of every window's tabs: no record (nor its back/forward list) is
// copied.
std::string serialize_window_tabs_snapshot(std::span<const BrowserTab> tabs,
                                           std::string_view window_label);

}  // namespace zelo::records

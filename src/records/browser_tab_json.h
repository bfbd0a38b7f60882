#pragma once

// JSON form of tabs and of the per-window snapshot (compact).

#include <string>

#include "json/writer.h"
#include "records/browser_tab.h"

namespace zelo::records {

// Keys id, windowLabel, url, title, loading, canGoBack, canGoForward, active,
// private, zoom; the back/forward list is never written.
void write_browser_tab_json(json::Writer& out, const BrowserTab& tab);
void write_tabs_snapshot_json(json::Writer& out, const TabsSnapshot& snapshot);
// The whole reply or event payload text.
std::string serialize_tabs_snapshot(TabsSnapshot snapshot);

}  // namespace zelo::records

#pragma once

// JSON form of a window's split view (compact); no split is written as null.

#include <optional>
#include <string>

#include "json/writer.h"
#include "records/tab_split.h"

namespace zelo::records {

// Keys firstTabId, secondTabId, orientation ("horizontal"/"vertical"), firstPanePercent.
void write_tab_split_json(json::Writer& out, const TabSplit& split);
// The reply of the split query and the "browser://split-changed" payload.
std::string serialize_tab_split(const std::optional<TabSplit>& split);

}  // namespace zelo::records

/*
 * Writes a window's split as a JSON object, or null when there is none; the serializer picks the
 * case and hands a present split to the object writer.
 */
#include "records/tab_split_json.h"

namespace zelo::records {

void write_tab_split_json(json::Writer& out, const TabSplit& split) {
  out.begin_object();
  out.key("firstTabId");
  out.string(split.first_tab_id);
  out.key("secondTabId");
  out.string(split.second_tab_id);
  out.key("orientation");
  // Any orientation other than vertical comes out as "horizontal".
  out.string(split.orientation == SplitOrientation::vertical ? "vertical" : "horizontal");
  out.key("firstPanePercent");
  out.unsigned_integer(split.first_pane_percent);
  out.end_object();
}

std::string serialize_tab_split(const std::optional<TabSplit>& split) {
  std::string text;
  text.reserve(128);
  json::Writer out(text);
  if (split) {
    write_tab_split_json(out, *split);
  } else {
    out.null();
  }
  return text;
}

}  // namespace zelo::records

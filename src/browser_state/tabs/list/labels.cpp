/*
 * Builds and recognises window and webview labels by comparing text alone, without asking whether
 * such a window or tab exists.
 */
#include "browser_state/tabs/list/labels.h"

namespace zelo::browser {

bool is_trusted_browser_label(std::string_view label) {
  return label == kMainWindowLabel || label.starts_with(kBrowserWindowLabelPrefix);
}

std::string tab_webview_label(std::string_view tab_id) {
  std::string label(kTabWebviewLabelPrefix);
  label += tab_id;
  return label;
}

std::optional<std::string_view> tab_id_of_webview(std::string_view label) {
  if (!label.starts_with(kTabWebviewLabelPrefix)) return std::nullopt;
  // The view points into the label's own characters, so it must not outlive them.
  return label.substr(kTabWebviewLabelPrefix.size());
}

}  // namespace zelo::browser

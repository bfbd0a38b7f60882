#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zelo::browser {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kBrowserWindowLabelPrefix = "browser-window-";
inline constexpr std::string_view kTabWebviewLabelPrefix = "page-";
inline constexpr std::string_view kSuggestionsPopupLabelPrefix = "address-suggestions-";

// The trusted browser UI: exactly "main", or any label that begins with
// "browser-window-" (compared byte for byte, case-sensitive).
bool is_trusted_browser_label(std::string_view label);

// The label of a tab's webview: "page-" followed by the tab id.
std::string tab_webview_label(std::string_view tab_id);
// The tab id in a tab webview's label; nothing for any other label.
std::optional<std::string_view> tab_id_of_webview(std::string_view label);

}  // namespace zelo::browser

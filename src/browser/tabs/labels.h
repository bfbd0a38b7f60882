#pragma once

#include <string_view>

namespace zelo::browser {

inline constexpr std::string_view kMainWindowLabel = "main";
inline constexpr std::string_view kBrowserWindowLabelPrefix = "browser-window-";
inline constexpr std::string_view kTabWebviewLabelPrefix = "page-";
inline constexpr std::string_view kSuggestionsPopupLabelPrefix = "address-suggestions-";

// The trusted browser UI: exactly "main", or any label that begins with
// "browser-window-" (compared byte for byte, case-sensitive).
bool is_trusted_browser_label(std::string_view label);

}  // namespace zelo::browser

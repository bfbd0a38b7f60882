#pragma once

#include <string_view>

namespace zelo::filtering {

// The built-in filter list used until a filter-list update replaces it:
// well-known advertising, analytics and tracking hosts (CR LF line ends).
extern const std::string_view kStarterRules;

// Where the EasyList filter list is downloaded from.
inline constexpr std::string_view kEasyListUrl = "https://easylist.to/easylist/easylist.txt";

}  // namespace zelo::filtering

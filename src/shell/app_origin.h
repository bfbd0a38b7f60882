#pragma once

// The application's own content (the embedded front end) is served at this
// origin: a top-level document whose URL begins with `kAppOrigin` followed
// by "/" is the application's own content. Both shells serve the UI page as
// kAppOrigin + "/index.html".

#include <string_view>

namespace zelo::shell {

inline constexpr std::string_view kAppOrigin = "zelo://app";

// True for a URL of the application's own content.
bool is_app_content_url(std::string_view url);

}  // namespace zelo::shell

#pragma once

// Text helpers shared by the filter-list compiler and the settings store.

#include <string_view>

namespace zelo::content_rules {

// `text` without the Unicode White_Space characters at either end. Bytes that
// are not valid UTF-8 count as ordinary characters and are kept.
std::string_view trim_white_space(std::string_view text);

}  // namespace zelo::content_rules

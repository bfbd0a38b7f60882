#pragma once

// UTF-8 helpers for text that the store trims or cuts (checking and repairing
// UTF-8 is json/utf8.h).

#include <cstddef>
#include <string>
#include <string_view>

namespace zelo::database {

// The Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// `text` (valid UTF-8) without Unicode white space at either end.
std::string_view trim_unicode_white_space(std::string_view text);

// The byte length of the first `count` characters of `text` (valid UTF-8), or
// the whole length when it has fewer.
std::size_t utf8_prefix_length(std::string_view text, std::size_t count);

}  // namespace zelo::database

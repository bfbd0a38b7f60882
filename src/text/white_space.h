#pragma once

// Unicode white space (the White_Space property) in UTF-8 text. Bytes that
// are not well-formed UTF-8 count as ordinary characters: they are never
// white space and trimming keeps them.

#include <string_view>

namespace zelo::text {

// Whether a code point has the Unicode White_Space property.
bool is_unicode_white_space(char32_t code_point);

// `text` without Unicode white space at either end.
std::string_view trim_white_space(std::string_view text);

// Whether any character of `text` is Unicode white space.
bool contains_white_space(std::string_view text);

}  // namespace zelo::text

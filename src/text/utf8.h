#pragma once

// UTF-8 helpers shared by the JSON reader and writer and by the back end:
// the one place that knows which byte sequences are well-formed (no overlong
// forms, no surrogates, nothing past U+10FFFF).

#include <cstddef>
#include <string>
#include <string_view>

namespace zelo::text {

// Length (2 to 4) of the well-formed multi-byte sequence at `p`, or 0 when
// the bytes there are ill-formed or run past `end`. `*p` is not ASCII.
std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end);

// Decodes the well-formed sequence at `text[at]`: returns its length (1 to 4)
// and sets `scalar`, or returns 0 when the bytes there are ill-formed.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& scalar);

// True when `text` is well-formed UTF-8.
bool is_valid_utf8(std::string_view text);

// The text with every ill-formed sequence replaced by U+FFFD, one replacement
// per maximal ill-formed subpart (as the WHATWG UTF-8 decoder does).
std::string to_well_formed_utf8(std::string_view text);

// Appends the UTF-8 form of a Unicode scalar value.
void append_utf8(std::string& out, char32_t scalar);

// The byte length of the first `count` characters of `text` (valid UTF-8), or
// the whole length when it has fewer.
std::size_t utf8_prefix_length(std::string_view text, std::size_t count);

}  // namespace zelo::text

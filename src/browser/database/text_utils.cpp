/*
 * Trims and measures UTF-8 text by whole characters, stepping with `json::decode_utf8` so that no
 * cut lands inside a multi-byte sequence.
 */
#include "browser/database/text_utils.h"

#include <cstdint>

#include "json/utf8.h"

namespace zelo::database {

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_unicode_white_space(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  char32_t code_point;
  // From the front, character by character.
  while (begin < end) {
    std::size_t length = json::decode_utf8(text, begin, code_point);
    if (length == 0 || !is_unicode_white_space(code_point)) break;
    begin += length;
  }
  // From the back: find the start of the last character.
  while (end > begin) {
    // Steps back over continuation bytes (10xxxxxx) to the lead byte. For a trailing U+3000 (E3 80
    // 80), `start` moves back to E3, the decoded length 3 equals `end - start`, and `end` drops by
    // 3.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<std::uint8_t>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t length = json::decode_utf8(text, start, code_point);
    if (length != end - start || !is_unicode_white_space(code_point)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

std::size_t utf8_prefix_length(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  char32_t code_point;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
    std::size_t length = json::decode_utf8(text, at, code_point);
    // A length of 0 still advances one byte, so the loop cannot stall.
    at += length == 0 ? 1 : length;
  }
  return at;
}

}  // namespace zelo::database

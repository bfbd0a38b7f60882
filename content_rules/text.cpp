#include "content_rules/text.h"

#include <cstdint>

namespace zelo::content_rules {
namespace {

bool is_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

// Every White_Space character is at most three bytes long in UTF-8.
// Returns the number of bytes of the white-space character that starts at
// `pos`, or 0.
size_t white_space_at(std::string_view text, size_t pos) {
  const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
  const uint8_t first = byte(pos);
  if (first < 0x80) return is_white_space(first) ? 1 : 0;
  if (first >= 0xC2 && first <= 0xDF && pos + 1 < text.size()) {
    const uint8_t second = byte(pos + 1);
    if ((second & 0xC0) != 0x80) return 0;
    return is_white_space(((first & 0x1Fu) << 6) | (second & 0x3Fu)) ? 2 : 0;
  }
  if (first >= 0xE1 && first <= 0xE3 && pos + 2 < text.size()) {
    const uint8_t second = byte(pos + 1);
    const uint8_t third = byte(pos + 2);
    if ((second & 0xC0) != 0x80 || (third & 0xC0) != 0x80) return 0;
    const char32_t c = ((first & 0x0Fu) << 12) | ((second & 0x3Fu) << 6) | (third & 0x3Fu);
    return is_white_space(c) ? 3 : 0;
  }
  return 0;
}

}  // namespace

std::string_view trim_white_space(std::string_view text) {
  size_t begin = 0;
  while (begin < text.size()) {
    const size_t length = white_space_at(text, begin);
    if (length == 0) break;
    begin += length;
  }
  size_t end = text.size();
  while (end > begin) {
    // Look back for the start of the last character (at most three bytes).
    size_t length = 0;
    for (size_t back = 1; back <= 3 && back <= end - begin; ++back) {
      const size_t start = end - back;
      if (white_space_at(text, start) == back) {
        length = back;
        break;
      }
    }
    if (length == 0) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

}  // namespace zelo::content_rules

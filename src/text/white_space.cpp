#include "text/white_space.h"

#include <cstddef>

#include "text/utf8.h"

namespace zelo::text {
namespace {

// The length of the character at `at` when it is white space, else 0.
std::size_t white_space_at(std::string_view text, std::size_t at) {
  char32_t code_point;
  const std::size_t length = decode_utf8(text, at, code_point);
  return length != 0 && is_unicode_white_space(code_point) ? length : 0;
}

}  // namespace

bool is_unicode_white_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string_view trim_white_space(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t length = white_space_at(text, begin);
    if (length == 0) break;
    begin += length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    // White space is at most three bytes long in UTF-8: look back for a
    // white-space character that ends exactly at `end`.
    std::size_t length = 0;
    for (std::size_t back = 1; back <= 3 && back <= end - begin; ++back) {
      if (white_space_at(text, end - back) == back) {
        length = back;
        break;
      }
    }
    if (length == 0) break;
    end -= length;
  }
  return text.substr(begin, end - begin);
}

bool contains_white_space(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    char32_t code_point;
    const std::size_t length = decode_utf8(text, at, code_point);
    if (length != 0 && is_unicode_white_space(code_point)) return true;
    at += length == 0 ? 1 : length;
  }
  return false;
}

}  // namespace zelo::text

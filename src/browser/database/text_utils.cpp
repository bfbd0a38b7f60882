#include "browser/database/text_utils.h"

#include <cstdint>

#include "json/utf8.h"

namespace zelo::database {
namespace {

// Length of the maximal ill-formed subpart at `at` (at least 1 byte).
std::size_t ill_formed_length(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
  std::uint8_t lead = byte(at);
  std::size_t length;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 1;
  }
  std::size_t taken = 1;
  for (std::size_t i = 1; i < length && at + i < text.size(); ++i) {
    std::uint8_t next = byte(at + i);
    std::uint8_t min = i == 1 ? low : 0x80, max = i == 1 ? high : 0xBF;
    if (next < min || next > max) break;
    ++taken;
  }
  return taken;
}

}  // namespace

std::string to_valid_utf8(std::string_view text) {
  if (json::is_valid_utf8(text)) return std::string(text);
  std::string repaired;
  repaired.reserve(text.size() + 8);
  char32_t code_point;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t length = json::decode_utf8(text, at, code_point);
    if (length == 0) {
      repaired += "\xEF\xBF\xBD";
      at += ill_formed_length(text, at);
    } else {
      repaired.append(text.substr(at, length));
      at += length;
    }
  }
  return repaired;
}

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
    at += length == 0 ? 1 : length;
  }
  return at;
}

}  // namespace zelo::database

/*
 * Checks, decodes, repairs and writes UTF-8 without keeping any state between calls. One function
 * judges multi-byte sequences, and the decoder, the validity check and the repair call it only
 * after dealing with ASCII themselves, since it answers 0 for an ASCII lead byte as well. The
 * repair also measures how many bytes a bad sequence covers, so that one replacement stands for
 * that whole run.
 */
#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace zelo::text {
namespace {

// Length of the maximal ill-formed subpart at `p` (at least 1 byte): the lead
// byte and the bytes after it that could still have continued it.
std::size_t ill_formed_length(const unsigned char* p, const unsigned char* end) {
  unsigned char lead = *p;
  std::size_t length;
  // The range allowed for the second byte. Some lead bytes narrow it: E0 80 could only begin an
  // overlong form and ED A0 only a surrogate, so such a subpart ends after its lead byte.
  unsigned char low = 0x80, high = 0xBF;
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
  // The lead byte counts in any case, so the caller moves on by at least one. E2 82 41 gives 2,
  // and the 41 is then read afresh as a letter.
  std::size_t taken = 1;
  for (std::size_t k = 1; k < length && p + k < end; ++k) {
    unsigned char min = k == 1 ? low : 0x80, max = k == 1 ? high : 0xBF;
    if (p[k] < min || p[k] > max) break;
    ++taken;
  }
  return taken;
}

}  // namespace

std::size_t utf8_sequence_length(const unsigned char* p, const unsigned char* end) {
  unsigned char lead = *p;
  std::size_t length;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
  } else {
    return 0;
  }
  // This must come before the loop, which reads p[k] without looking at `end` again.
  if (static_cast<std::size_t>(end - p) < length) return 0;
  for (std::size_t k = 1; k < length; ++k) {
    if ((p[k] & 0xC0) != 0x80) return 0;
  }
  // Overlong three- and four-byte forms, surrogates, and scalars past U+10FFFF.
  if ((lead == 0xE0 && p[1] < 0xA0) || (lead == 0xED && p[1] > 0x9F) || (lead == 0xF0 && p[1] < 0x90) ||
      (lead == 0xF4 && p[1] > 0x8F)) {
    return 0;
  }
  return length;
}

// `at` must be below the size, since the first byte is read unchecked. When the result is 0,
// `scalar` keeps its old value.
std::size_t decode_utf8(std::string_view text, std::size_t at, char32_t& scalar) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
  if (*p < 0x80) {
    scalar = *p;
    return 1;
  }
  std::size_t length = utf8_sequence_length(p, reinterpret_cast<const unsigned char*>(text.data()) + text.size());
  if (length == 0) return 0;
  // The shift leaves just the payload bits of the lead byte: 0x7F >> 3 is 0x0F for three bytes. E2
  // 82 AC gives 0x2, then 0x82, then 0x20AC.
  char32_t value = *p & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) value = (value << 6) | (p[k] & 0x3F);
  scalar = value;
  return length;
}

bool is_valid_utf8(std::string_view text) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    // Most text is ASCII: eight bytes at a time while no high bit is set.
    if (end - p >= 8) {
      std::uint64_t eight;
      // Copied because `p` may not be aligned for a 64-bit read. Byte order does not matter, as
      // the mask is the same for each byte.
      std::memcpy(&eight, p, 8);
      if ((eight & 0x8080808080808080u) == 0) {
        p += 8;
        continue;
      }
    }
    if (*p < 0x80) {
      ++p;
      continue;
    }
    std::size_t length = utf8_sequence_length(p, end);
    if (length == 0) return false;
    p += length;
  }
  return true;
}

std::string to_well_formed_utf8(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  while (p < end) {
    std::size_t length = *p < 0x80 ? 1 : utf8_sequence_length(p, end);
    if (length > 0) {
      out.append(reinterpret_cast<const char*>(p), length);
      p += length;
    } else {
      // Three bytes can stand in for a single bad one, so the output may outgrow the reserved
      // size.
      out += "\xEF\xBF\xBD";
      p += ill_formed_length(p, end);
    }
  }
  return out;
}

void append_utf8(std::string& out, char32_t scalar) {
  // Each branch is the shortest form that holds the value, which keeps overlong forms out of the
  // output.
  if (scalar < 0x80) {
    out += static_cast<char>(scalar);
  } else if (scalar < 0x800) {
    out += static_cast<char>(0xC0 | (scalar >> 6));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else if (scalar < 0x10000) {
    out += static_cast<char>(0xE0 | (scalar >> 12));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (scalar >> 18));
    out += static_cast<char>(0x80 | ((scalar >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((scalar >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (scalar & 0x3F));
  }
}

std::size_t utf8_prefix_length(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  char32_t code_point;
  for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) {
    std::size_t length = decode_utf8(text, at, code_point);
    // An ill-formed byte counts as one character, so the loop still moves forward.
    at += length == 0 ? 1 : length;
  }
  return at;
}

}  // namespace zelo::text

#include "url/percent.h"

#include <array>
#include <cstdint>

namespace zelo::url {
namespace {

// One bit per ASCII byte, for every set.
struct SetTable {
  std::array<std::array<bool, 128>, 8> member{};

  constexpr SetTable() {
    auto& c0 = member[static_cast<int>(EncodeSet::c0_control)];
    for (int b = 0; b < 0x20; ++b) c0[b] = true;
    c0[0x7F] = true;

    auto& fragment = member[static_cast<int>(EncodeSet::fragment)];
    fragment = c0;
    for (char c : std::string_view(" \"<>`")) fragment[static_cast<unsigned char>(c)] = true;

    auto& query = member[static_cast<int>(EncodeSet::query)];
    query = c0;
    for (char c : std::string_view(" \"#<>")) query[static_cast<unsigned char>(c)] = true;

    auto& special_query = member[static_cast<int>(EncodeSet::special_query)];
    special_query = query;
    special_query['\''] = true;

    auto& path = member[static_cast<int>(EncodeSet::path)];
    path = query;
    for (char c : std::string_view("?`{}")) path[static_cast<unsigned char>(c)] = true;

    auto& userinfo = member[static_cast<int>(EncodeSet::userinfo)];
    userinfo = path;
    for (char c : std::string_view("/:;=@[\\]^|")) userinfo[static_cast<unsigned char>(c)] = true;

    auto& component = member[static_cast<int>(EncodeSet::component)];
    component = userinfo;
    for (char c : std::string_view("$%&+,")) component[static_cast<unsigned char>(c)] = true;

    auto& form = member[static_cast<int>(EncodeSet::form_urlencoded)];
    form = component;
    for (char c : std::string_view("!'()~")) form[static_cast<unsigned char>(c)] = true;
  }
};

constexpr SetTable kSets;

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr char kHex[] = "0123456789ABCDEF";

// Length of the well-formed UTF-8 sequence at the start of bytes, or the
// length of the maximal ill-formed prefix as a negative number.
int utf8_sequence(std::string_view bytes) {
  const auto b0 = static_cast<unsigned char>(bytes[0]);
  if (b0 < 0x80) return 1;
  int needed = 0;
  unsigned char lower = 0x80;
  unsigned char upper = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    needed = 1;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (b0 == 0xE0) lower = 0xA0;
    if (b0 == 0xED) upper = 0x9F;
    needed = 2;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (b0 == 0xF0) lower = 0x90;
    if (b0 == 0xF4) upper = 0x8F;
    needed = 3;
  } else {
    return -1;
  }
  for (int i = 1; i <= needed; ++i) {
    if (static_cast<std::size_t>(i) >= bytes.size()) return -i;
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < lower || b > upper) return -i;
    lower = 0x80;
    upper = 0xBF;
  }
  return needed + 1;
}

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  if (byte >= 0x80) return true;
  return kSets.member[static_cast<int>(set)][byte];
}

void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set) {
  for (char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    if (in_encode_set(byte, set)) {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += c;
    }
  }
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string to_well_formed_utf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const int length = utf8_sequence(bytes.substr(i));
    if (length > 0) {
      out.append(bytes.substr(i, static_cast<std::size_t>(length)));
      i += static_cast<std::size_t>(length);
    } else {
      out += "\xEF\xBF\xBD";
      i += static_cast<std::size_t>(-length);
    }
  }
  return out;
}

}  // namespace zelo::url

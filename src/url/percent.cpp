/*
 * Decides which bytes must be percent-encoded and converts text to and from "%XX" form. A table of
 * flags, built at compile time, has one row for each EncodeSet value and one column for each ASCII
 * byte. in_encode_set reads that table, and percent_encode_append asks it about each input byte.
 * Decoding doesn't use the sets: it only looks for a percent sign followed by two hexadecimal
 * digits.
 */
#include "url/percent.h"

#include <array>
#include <cstdint>

namespace zelo::url {
namespace {

// One bit per ASCII byte, for every set.
struct SetTable {
  std::array<std::array<bool, 128>, 8> member{};

  // The order of the blocks matters: each set starts as a copy of one filled above it, then adds
  // its own characters.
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
    // Copied from query, not special_query, so an apostrophe stays literal in paths, userinfo and
    // components; form_urlencoded adds it back.
    path = query;
    for (char c : std::string_view("?^`{}")) path[static_cast<unsigned char>(c)] = true;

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

}  // namespace

bool in_encode_set(unsigned char byte, EncodeSet set) {
  // The rows hold 128 entries, so this test also keeps the index below in range.
  if (byte >= 0x80) return true;
  return kSets.member[static_cast<int>(set)][byte];
}

void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set) {
  // Bytes that stay as they are go in runs: a long path or query is mostly one.
  std::size_t kept_from = 0;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (!in_encode_set(byte, set)) continue;
    // For "a b", the space at index 1 flushes "a", "%20" follows, and kept_from becomes 2, so the
    // append after the loop adds "b".
    out.append(bytes.substr(kept_from, at - kept_from));
    out += '%';
    out += kHex[byte >> 4];
    out += kHex[byte & 0xF];
    kept_from = at + 1;
  }
  out.append(bytes.substr(kept_from));
}

std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A percent sign without two hexadecimal digits after it, as in "%zz" or a final "%4", is
    // copied unchanged.
    if (text[i] == '%' && i + 2 < text.size() && hex_value(text[i + 1]) >= 0 &&
        hex_value(text[i + 2]) >= 0) {
      // "%2F" gives 2 * 16 + 15 = 47, a slash. Output isn't scanned again, so "%2541" becomes
      // "%41".
      out += static_cast<char>(hex_value(text[i + 1]) * 16 + hex_value(text[i + 2]));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

}  // namespace zelo::url

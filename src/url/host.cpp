/*
 * Parses the host part of a URL into an address, a domain, or an opaque or empty host, and writes
 * a parsed host back as text. A leading bracket selects IPv6 before the opaque case is considered.
 * Other hosts are percent-decoded and converted to ASCII, and only then tested for IPv4, because
 * digits and dots may first appear through those steps. Input that breaks the rules gives an empty
 * optional, not a partial host.
 */
#include "url/host.h"

#include <cstdint>
#include <vector>

#include "text/utf8.h"
#include "url/idna.h"
#include "url/percent.h"

namespace zelo::url {
namespace {

bool is_forbidden_host_byte(unsigned char c) {
  switch (c) {
    case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':':
    case '<': case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
      return true;
    default:
      return false;
  }
}

bool is_forbidden_domain_byte(unsigned char c) {
  // parse_host has already percent-decoded a domain, so a `%` still present is a literal one and
  // is refused. Opaque hosts are not decoded and may contain it.
  return is_forbidden_host_byte(c) || c <= 0x1F || c == '%' || c == 0x7F;
}

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

char ascii_lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Gives at least one part even for empty text, so parse_ipv4 can call back() without a check.
// `1.2.` gives `1`, `2` and an empty part.
std::vector<std::string_view> split_on_dots(std::string_view text) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (true) {
    const std::size_t dot = text.find('.', start);
    if (dot == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, dot - start));
    start = dot + 1;
  }
}

// Values above this are all "too large"; keeping them saturated avoids overflow.
constexpr std::uint64_t kSaturated = std::uint64_t{1} << 40;

// The IPv4 number parser: decimal, octal with a leading 0, hex with 0x.
std::optional<std::uint64_t> parse_ipv4_number(std::string_view input) {
  if (input.empty()) return std::nullopt;
  int radix = 10;
  // Hex has to be tried before octal, since both start with 0.
  if (input.size() >= 2 && input[0] == '0' && (input[1] == 'x' || input[1] == 'X')) {
    input.remove_prefix(2);
    radix = 16;
  } else if (input.size() >= 2 && input[0] == '0') {
    input.remove_prefix(1);
    radix = 8;
  }
  // A bare `0x` has nothing after its prefix and counts as zero.
  if (input.empty()) return 0;
  std::uint64_t value = 0;
  for (char c : input) {
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    if (digit >= radix) return std::nullopt;
    value = value * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    // The cap is above 2^32, the largest limit parse_ipv4 sets, so a capped number is still
    // refused there. Multiplying the cap by 16 also stays well within 64 bits.
    if (value > kSaturated) value = kSaturated;
  }
  return value;
}

// Only the last label (before a final dot) decides; the labels are not
// split, so a host of a million dots costs one pass.
bool ends_in_a_number(std::string_view input) {
  if (input.ends_with('.')) {
    if (input.size() == 1) return false;
    input.remove_suffix(1);
  }
  const std::size_t dot = input.rfind('.');
  const std::string_view last = dot == std::string_view::npos ? input : input.substr(dot + 1);
  if (!last.empty()) {
    bool all_digits = true;
    for (char c : last) all_digits = all_digits && is_ascii_digit(c);
    if (all_digits) return true;
  }
  return parse_ipv4_number(last).has_value();
}

std::optional<std::uint32_t> parse_ipv4(std::string_view input) {
  std::vector<std::string_view> parts = split_on_dots(input);
  // One final dot is allowed. An empty part anywhere else fails in the number parser, so `1..2` is
  // refused.
  if (parts.back().empty() && parts.size() > 1) parts.pop_back();
  if (parts.size() > 4) return std::nullopt;
  std::vector<std::uint64_t> numbers;
  for (std::string_view part : parts) {
    const auto number = parse_ipv4_number(part);
    if (!number) return std::nullopt;
    numbers.push_back(*number);
  }
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    if (numbers[i] > 255) return std::nullopt;
  }
  const std::uint64_t limit = std::uint64_t{1} << (8 * (5 - numbers.size()));
  if (numbers.back() >= limit) return std::nullopt;
  std::uint64_t address = numbers.back();
  for (std::size_t i = 0; i + 1 < numbers.size(); ++i) {
    address += numbers[i] << (8 * (3 - i));
  }
  return static_cast<std::uint32_t>(address);
}

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view input) {
  std::array<std::uint16_t, 8> address{};
  int piece_index = 0;
  // The index of the first piece after `::`, or -1 while none has been seen.
  int compress = -1;
  std::size_t pointer = 0;
  // Gives -1 past the end, so looking ahead needs no bounds check. The cast keeps bytes of 0x80
  // and up from turning negative and being taken for the end.
  const auto at = [&](std::size_t i) -> int {
    return i < input.size() ? static_cast<unsigned char>(input[i]) : -1;
  };

  if (at(pointer) == ':') {
    // A single colon cannot open an address. A leading `::` uses up piece 0, which stays zero.
    if (at(pointer + 1) != ':') return std::nullopt;
    pointer += 2;
    ++piece_index;
    compress = piece_index;
  }
  while (at(pointer) != -1) {
    if (piece_index == 8) return std::nullopt;
    if (at(pointer) == ':') {
      // The colon after a piece is consumed further down, so one met here completes a `::`, and a
      // second `::` would make the gap ambiguous.
      if (compress != -1) return std::nullopt;
      ++pointer;
      ++piece_index;
      compress = piece_index;
      continue;
    }
    unsigned value = 0;
    std::size_t length = 0;
    while (length < 4 && at(pointer) != -1 && hex_digit(static_cast<char>(at(pointer))) >= 0) {
      value = value * 16 + static_cast<unsigned>(hex_digit(static_cast<char>(at(pointer))));
      ++pointer;
      ++length;
    }
    if (at(pointer) == '.') {
      if (length == 0) return std::nullopt;
      // The digits just read as hex begin a dotted IPv4 tail, so they are read again as decimal.
      // The tail fills two pieces and can start at piece 6 at the latest.
      pointer -= length;
      if (piece_index > 6) return std::nullopt;
      int numbers_seen = 0;
      while (at(pointer) != -1) {
        int ipv4_piece = -1;
        if (numbers_seen > 0) {
          if (at(pointer) == '.' && numbers_seen < 4) {
            ++pointer;
          } else {
            return std::nullopt;
          }
        }
        if (!is_ascii_digit(static_cast<char>(at(pointer)))) return std::nullopt;
        while (at(pointer) != -1 && is_ascii_digit(static_cast<char>(at(pointer)))) {
          const int number = at(pointer) - '0';
          if (ipv4_piece == -1) {
            ipv4_piece = number;
          } else if (ipv4_piece == 0) {
            // A number that began with 0 may not go on: `0` is accepted, `01` is not.
            return std::nullopt;
          } else {
            ipv4_piece = ipv4_piece * 10 + number;
          }
          if (ipv4_piece > 255) return std::nullopt;
          ++pointer;
        }
        // Two decimal numbers share a piece, the first in the high byte: 192.168 gives 192 * 256 +
        // 168, or 0xC0A8.
        address[piece_index] = static_cast<std::uint16_t>(address[piece_index] * 0x100 + ipv4_piece);
        ++numbers_seen;
        if (numbers_seen == 2 || numbers_seen == 4) ++piece_index;
      }
      if (numbers_seen != 4) return std::nullopt;
      break;
    } else if (at(pointer) == ':') {
      ++pointer;
      // `1:` ends here and is refused, while in `1::` a second colon follows and the loop goes on
      // to record the gap.
      if (at(pointer) == -1) return std::nullopt;
    } else if (at(pointer) != -1) {
      return std::nullopt;
    }
    address[piece_index] = static_cast<std::uint16_t>(value);
    ++piece_index;
  }
  if (compress != -1) {
    // Moves the pieces after `::` to the end, last one first, which leaves zeros in the gap. For
    // `1::2`, compress is 2 and piece_index 3, so the one swap exchanges pieces 7 and 2.
    int swaps = piece_index - compress;
    piece_index = 7;
    while (piece_index != 0 && swaps > 0) {
      std::swap(address[piece_index], address[compress + swaps - 1]);
      --piece_index;
      --swaps;
    }
  } else if (piece_index != 8) {
    return std::nullopt;
  }
  return address;
}

std::optional<Host> parse_opaque_host(std::string_view input) {
  for (char c : input) {
    if (is_forbidden_host_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  Host host;
  percent_encode_append(host.text, input, EncodeSet::c0_control);
  // Empty input is accepted here and gets a kind of its own, whereas domain_to_ascii refuses an
  // empty domain.
  host.kind = host.text.empty() ? Host::Kind::empty : Host::Kind::opaque;
  return host;
}

}  // namespace

std::optional<std::string> domain_to_ascii(std::string_view domain) {
  bool ascii = true;
  for (char c : domain) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  std::string result;
  if (ascii) {
    // An ASCII domain is only lower-cased, punycode labels ("xn--") included.
    result.reserve(domain.size());
    for (char c : domain) result += ascii_lower(c);
  } else {
    auto converted = unicode_domain_to_ascii(domain);
    if (!converted) return std::nullopt;
    result = std::move(*converted);
  }
  if (result.empty()) return std::nullopt;
  // Checked on the final text, so that characters brought out by decoding are caught too: `a%2Fb`
  // arrives from parse_host as `a/b` and is refused.
  for (char c : result) {
    if (is_forbidden_domain_byte(static_cast<unsigned char>(c))) return std::nullopt;
  }
  return result;
}

std::optional<Host> parse_host(std::string_view input, bool is_opaque) {
  if (!input.empty() && input.front() == '[') {
    if (input.back() != ']' || input.size() < 2) return std::nullopt;
    const auto address = parse_ipv6(input.substr(1, input.size() - 2));
    if (!address) return std::nullopt;
    Host host;
    host.kind = Host::Kind::ipv6;
    host.ipv6 = *address;
    return host;
  }
  if (is_opaque) return parse_opaque_host(input);

  // Decoding can bring out bytes that are not UTF-8, so they are replaced before the text is read
  // as characters.
  const std::string domain = text::to_well_formed_utf8(percent_decode(input));
  auto ascii_domain = domain_to_ascii(domain);
  if (!ascii_domain) return std::nullopt;
  Host host;
  if (ends_in_a_number(*ascii_domain)) {
    // There is no falling back to a domain once the last label is a number: `example.1` is
    // refused.
    const auto address = parse_ipv4(*ascii_domain);
    if (!address) return std::nullopt;
    host.kind = Host::Kind::ipv4;
    host.ipv4 = *address;
    return host;
  }
  host.kind = Host::Kind::domain;
  host.text = std::move(*ascii_domain);
  return host;
}

std::string Host::serialize() const {
  switch (kind) {
    case Kind::ipv4: {
      std::string out;
      for (int shift = 24; shift >= 0; shift -= 8) {
        out += std::to_string((ipv4 >> shift) & 0xFF);
        if (shift != 0) out += '.';
      }
      return out;
    }
    case Kind::ipv6: {
      // The first longest run of two or more zero pieces becomes "::".
      int best_start = -1;
      // Starting at 1 leaves a lone zero piece written out, and the strict comparison below keeps
      // the earlier of two equal runs.
      int best_length = 1;
      for (int i = 0; i < 8;) {
        if (ipv6[i] != 0) {
          ++i;
          continue;
        }
        int j = i;
        while (j < 8 && ipv6[j] == 0) ++j;
        if (j - i > best_length) {
          best_start = i;
          best_length = j - i;
        }
        i = j;
      }
      static constexpr char kDigits[] = "0123456789abcdef";
      std::string out = "[";
      bool ignore_zero = false;
      for (int i = 0; i < 8; ++i) {
        if (ignore_zero && ipv6[i] == 0) continue;
        ignore_zero = false;
        if (i == best_start) {
          // The piece before the run has already written its own colon, so one more completes the
          // `::`; at the start both are needed.
          out += i == 0 ? "::" : ":";
          ignore_zero = true;
          continue;
        }
        std::string piece;
        unsigned value = ipv6[i];
        // The body runs at least once, so a zero piece outside the run is written as `0`. Leading
        // zeros are dropped: 0x0DB8 gives `db8`.
        do {
          piece.insert(piece.begin(), kDigits[value & 0xF]);
          value >>= 4;
        } while (value != 0);
        out += piece;
        if (i != 7) out += ':';
      }
      out += ']';
      return out;
    }
    case Kind::domain:
    case Kind::opaque:
    case Kind::empty:
      return text;
  }
  return text;
}

}  // namespace zelo::url

/*
 * Cuts the posted text into views of its parts, front to back, giving up at the first part that
 * does not fit. Nothing is copied, so a CallMessage is valid only while the caller's text is.
 * Whether the secret is the right one is left to the caller, as is turning "bytes" arguments into
 * raw bytes in a string of their own.
 */
#include "shell_gtk/call_message.h"

namespace zelo::shell::gtk {
namespace {

// Longer than any secret the shell makes.
constexpr std::size_t kSecretLimit = 64;

// The number of bytes of the first `units` UTF-16 code units of the UTF-8
// text; none when the text is shorter. A character beyond U+FFFF counts two.
std::optional<std::size_t> utf8_size_of_units(std::string_view text, std::size_t units) {
  std::size_t at = 0;
  while (units > 0) {
    if (at >= text.size()) return std::nullopt;
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t size = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    const std::size_t width = size == 4 ? 2 : 1;
    // One unit left cannot take half of a surrogate pair.
    if (width > units) return std::nullopt;
    units -= width;
    at += size;
  }
  // Sizes come from lead bytes alone, so a last character that is cut short shows only here.
  if (at > text.size()) return std::nullopt;
  return at;
}

}  // namespace

std::optional<CallMessage> read_call_message(std::string_view text) {
  CallMessage call;
  const std::size_t secret_end = text.substr(0, kSecretLimit + 1).find(',');
  if (secret_end == std::string_view::npos) return std::nullopt;
  call.secret = text.substr(0, secret_end);
  text.remove_prefix(secret_end + 1);
  if (text.starts_with("json,")) {
    text.remove_prefix(5);
  } else if (text.starts_with("bytes,")) {
    call.kind = PayloadKind::kBytes;
    text.remove_prefix(6);
  } else {
    return std::nullopt;
  }
  std::size_t units = 0;
  std::size_t digits = 0;
  for (; digits < text.size() && text[digits] >= '0' && text[digits] <= '9'; ++digits) {
    units = units * 10 + static_cast<std::size_t>(text[digits] - '0');
    // Checked at each digit, so a long row of digits cannot overflow `units`.
    if (units > kCommandNameLimit) return std::nullopt;
  }
  if (digits == 0 || digits == text.size() || text[digits] != ':') return std::nullopt;
  text.remove_prefix(digits + 1);
  const auto name_size = utf8_size_of_units(text, units);
  if (!name_size) return std::nullopt;
  call.command = text.substr(0, *name_size);
  call.arguments = text.substr(*name_size);
  return call;
}

// Output never overtakes input, as each character shrinks or stays; after false the text may be
// partly rewritten.
bool bytes_of_char_codes(std::string& text) {
  std::size_t out = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
      text[out++] = static_cast<char>(lead);
      continue;
    }
    if ((lead != 0xc2 && lead != 0xc3) || at + 1 == text.size()) return false;
    const auto next = static_cast<unsigned char>(text[++at]);
    if ((next & 0xc0) != 0x80) return false;
    // For example 0xc3 0xa9 gives 0xc0 | 0x29 = 0xe9.
    text[out++] = static_cast<char>(((lead & 0x03) << 6) | (next & 0x3f));
  }
  text.resize(out);
  return true;
}

}  // namespace zelo::shell::gtk

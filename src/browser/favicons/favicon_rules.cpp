/*
 * Decides which icon a tab may show and in what form it is stored. `favicon_script` yields an icon
 * URL, which the cache, inline and fetch checks then sort; for a downloaded image,
 * `image_media_type` filters the header and `image_data_url` builds the text to store. The
 * functions keep no state between calls.
 */
#include "browser/favicons/favicon_rules.h"

namespace zelo::browser {
namespace {

// `rel~=` matches whole words, so rel="shortcut icon" is found but rel="apple-touch-icon" is not.
constexpr std::string_view kFaviconScript =
    "(() => {\r\n"
    "  const icon = document.querySelector('link[rel~=\"icon\" i], link[rel~=\"shortcut\" i]');\r\n"
    "  if (icon && icon.href) return icon.href;\r\n"
    "  return /^https?:$/.test(location.protocol) ? new URL('/favicon.ico', location.href).href : '';\r\n"
    "})();\r\n";

bool same_origin(const url::Origin& a, const url::Origin& b) {
  // An opaque origin matches nothing, not even another opaque one.
  return !a.opaque && !b.opaque && a.scheme == b.scheme && a.host == b.host && a.port == b.port;
}

std::string_view trim_http_white_space(std::string_view text) {
  constexpr std::string_view kWhiteSpace = " \t";
  const std::size_t first = text.find_first_not_of(kWhiteSpace);
  if (first == std::string_view::npos) return {};
  return text.substr(first, text.find_last_not_of(kWhiteSpace) - first + 1);
}

void append_base64(std::string& out, std::string_view bytes) {
  static constexpr char kAlphabet[] =
      "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // Three bytes form 24 bits, read as four 6-bit indexes: "Man" is 0x4D616E, giving 19, 22, 5,
    // 46 and so "TWFu". The unsigned casts keep bytes above 0x7F from sign-extending into the
    // other bits.
    const unsigned group = static_cast<unsigned char>(bytes[i]) << 16 |
                           static_cast<unsigned char>(bytes[i + 1]) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
    out += kAlphabet[group >> 18 & 63];
    out += kAlphabet[group >> 12 & 63];
    out += kAlphabet[group >> 6 & 63];
    out += kAlphabet[group & 63];
  }
  const std::size_t left = bytes.size() - i;
  if (left == 0) return;
  // The missing bytes count as zero bits and "=" fills the group to four characters: "M" gives
  // "TQ==" and "Ma" gives "TWE=".
  unsigned group = static_cast<unsigned char>(bytes[i]) << 16;
  if (left == 2) group |= static_cast<unsigned char>(bytes[i + 1]) << 8;
  out += kAlphabet[group >> 18 & 63];
  out += kAlphabet[group >> 12 & 63];
  out += left == 2 ? kAlphabet[group >> 6 & 63] : '=';
  out += '=';
}

}  // namespace

std::string_view favicon_script() { return kFaviconScript; }

bool favicon_cache_hit(const std::optional<database::StoredFavicon>& stored,
                       std::string_view icon_url) {
  // A stored row without an image is a miss, even when its URL matches.
  return stored && stored->icon_url == icon_url && stored->data_url.has_value();
}

bool is_inline_icon(std::string_view icon_url) {
  // The limit covers the whole URL text, prefix included, not the decoded image.
  return icon_url.starts_with("data:image/") && icon_url.size() <= kMaxFaviconBytes;
}

std::optional<url::Url> fetchable_icon_url(std::string_view page_url, std::string_view icon_url) {
  auto page = url::parse(page_url);
  auto icon = url::parse(icon_url);
  if (!page || !icon) return std::nullopt;
  if (icon->scheme() != "http" && icon->scheme() != "https") return std::nullopt;
  // Needs its own test because the origin comparison looks only at scheme, host and port.
  if (icon->has_credentials()) return std::nullopt;
  if (!same_origin(page->origin(), icon->origin())) return std::nullopt;
  return std::move(icon).value();
}

std::optional<std::string> image_media_type(std::string_view content_type) {
  for (char c : content_type) {
    const auto byte = static_cast<unsigned char>(c);
    if ((byte < 0x20 || byte > 0x7E) && byte != '\t') return std::nullopt;
  }
  // Without a ";" `find` returns npos and `substr` keeps the whole value.
  const std::string_view essence = trim_http_white_space(content_type.substr(0, content_type.find(';')));
  if (!essence.starts_with("image/")) return std::nullopt;
  return std::string(essence);
}

std::string image_data_url(std::string_view media_type, std::string_view body) {
  std::string out = "data:";
  out += media_type;
  out += ";base64,";
  // Four characters for each started group of three bytes: 4 bytes give (4 + 2) / 3 * 4 = 8.
  out.reserve(out.size() + (body.size() + 2) / 3 * 4);
  append_base64(out, body);
  return out;
}

}  // namespace zelo::browser

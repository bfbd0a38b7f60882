#include "url/address.h"

#include "json/utf8.h"

namespace zelo::url {
namespace {

constexpr std::string_view kEnterAddress = "Enter a web address or search term";
constexpr std::string_view kEnterValidAddress = "Enter a valid web address or search term";
constexpr std::string_view kOnlyHttp = "Only HTTP(S) URLs without embedded credentials are allowed";
constexpr std::string_view kOpenPageFirst = "Open a web page first";
constexpr std::string_view kOnlyHttpPages =
    "Only HTTP(S) pages without embedded credentials can be opened in another browser";

// The code point at the start of bytes and its length in bytes; an
// ill-formed sequence reads as one byte that is not whitespace.
std::pair<char32_t, std::size_t> decode_at(std::string_view bytes) {
  char32_t value;
  const std::size_t length = json::decode_utf8(bytes, 0, value);
  if (length == 0) return {0xFFFD, 1};
  return {value, length};
}

bool contains_whitespace(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    const auto [code_point, length] = decode_at(text.substr(i));
    if (is_unicode_whitespace(code_point)) return true;
    i += length;
  }
  return false;
}

std::string_view trim_whitespace(std::string_view text) {
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto [code_point, length] = decode_at(text.substr(i));
    if (!is_unicode_whitespace(code_point)) {
      if (begin == text.size()) begin = i;
      end = i + length;
    }
    i += length;
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

bool is_http_without_credentials(const Url& url) {
  return (url.scheme() == "http" || url.scheme() == "https") && url.host_record().has_value() &&
         url.username().empty() && url.password().empty();
}

}  // namespace

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F ||
         c == 0x205F || c == 0x3000;
}

std::string web_search_url(std::string_view term) {
  std::string out = "https://";
  out += kWebSearchHost;
  out += "/search?q=";
  out += form_urlencode(term);
  return out;
}

Result<Url> normalize_address(std::string_view text) {
  const std::string_view trimmed = trim_whitespace(text);
  if (trimmed.empty()) return Error(std::string(kEnterAddress));

  const bool local = trimmed.starts_with("localhost") || trimmed.starts_with("127.0.0.1") ||
                     trimmed.starts_with("[::1]");
  std::string candidate;
  if (trimmed.starts_with("http://") || trimmed.starts_with("https://")) {
    candidate = trimmed;
  } else if (contains_whitespace(trimmed)) {
    candidate = web_search_url(trimmed);
  } else if (trimmed.find('.') != std::string_view::npos) {
    candidate = (local ? "http://" : "https://") + std::string(trimmed);
  } else if (local) {
    candidate = "http://" + std::string(trimmed);
  } else if (trimmed.find(':') != std::string_view::npos) {
    return Error(std::string(kOnlyHttp));
  } else {
    candidate = web_search_url(trimmed);
  }

  auto url = parse(candidate);
  if (!url) return Error(std::string(kEnterValidAddress));
  if (!is_http_without_credentials(*url)) return Error(std::string(kOnlyHttp));
  return url;
}

Result<Url> check_external_link_url(std::string_view text) {
  auto url = parse(text);
  if (!url) return Error(std::string(kOpenPageFirst));
  if (!is_http_without_credentials(*url)) return Error(std::string(kOnlyHttpPages));
  return url;
}

std::string without_credentials(std::string_view text) {
  auto url = parse(text);
  if (!url || !url->has_credentials()) return std::string(text);
  url->clear_credentials();
  return url->serialize();
}

}  // namespace zelo::url

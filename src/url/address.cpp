/*
 * Turns text into http or https URLs that have a host and no credentials, or into an error
 * sentence. The address-bar path guesses: it builds a candidate string from the trimmed text,
 * parses it and then applies a test to the result. The external-link path applies the same test to
 * the text as given.
 */
#include "url/address.h"

#include "text/white_space.h"

namespace zelo::url {
namespace {

constexpr std::string_view kEnterAddress = "Enter a web address or search term";
constexpr std::string_view kEnterValidAddress = "Enter a valid web address or search term";
constexpr std::string_view kOnlyHttp = "Only HTTP(S) URLs without embedded credentials are allowed";
constexpr std::string_view kOpenPageFirst = "Open a web page first";
constexpr std::string_view kOnlyHttpPages =
    "Only HTTP(S) pages without embedded credentials can be opened in another browser";

bool is_http_without_credentials(const Url& url) {
  return (url.scheme() == "http" || url.scheme() == "https") && url.host_record().has_value() &&
         url.username().empty() && url.password().empty();
}

}  // namespace

std::string web_search_url(std::string_view term) {
  std::string out = "https://";
  out += kWebSearchHost;
  out += "/search?q=";
  out += form_urlencode(term);
  return out;
}

Result<Url> normalize_address(std::string_view text) {
  const std::string_view trimmed = text::trim_white_space(text);
  if (trimmed.empty()) return Error(std::string(kEnterAddress));

  // These get http instead of https. The flag also lets `localhost:8080`, which has no dot,
  // through before the colon branch would refuse it.
  const bool local = trimmed.starts_with("localhost") || trimmed.starts_with("127.0.0.1") ||
                     trimmed.starts_with("[::1]");
  std::string candidate;
  if (trimmed.starts_with("http://") || trimmed.starts_with("https://")) {
    // The order of the cases matters: `what is 3.5` is searched for its spaces before its dot
    // could make it an address.
    candidate = trimmed;
  } else if (text::contains_white_space(trimmed)) {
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
  // Text without credentials comes back in its own spelling, not in the serialised form.
  if (!url || !url->has_credentials()) return std::string(text);
  url->clear_credentials();
  return url->serialize();
}

// With neither mark present the search gives npos and the whole text is returned. The result
// points into the caller's text and must not outlive it.
std::string_view before_query(std::string_view text) { return text.substr(0, text.find_first_of("?#")); }

}  // namespace zelo::url

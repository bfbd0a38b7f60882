#pragma once

// Address normalisation: what the user types into the address bar, what the
// command line names, and what pages ask to open all become an absolute http
// or https URL here, or one of the sentences the UI shows unchanged.

#include <string>
#include <string_view>

#include "base/result.h"
#include "url/url.h"

namespace zelo::url {

// The web search engine that text which is not an address is sent to:
// https://<host>/search?q=<text>.
inline constexpr std::string_view kWebSearchHost = "www.google.com";

// The web-search URL text for a search term (the term form-urlencoded).
std::string web_search_url(std::string_view term);

// Turns address-bar or command-line text into an http(s) URL without
// credentials, guessing the scheme of a bare host and turning anything else
// into a web search. Fails with "Enter a web address or search term",
// "Enter a valid web address or search term" or "Only HTTP(S) URLs without
// embedded credentials are allowed".
Result<Url> normalize_address(std::string_view text);

// Accepts only text that already is a complete http(s) URL without
// credentials. Fails with "Open a web page first" or "Only HTTP(S) pages
// without embedded credentials can be opened in another browser".
Result<Url> check_external_link_url(std::string_view text);

// The URL as it may be kept in files: a URL with a user name or password
// comes back serialised without them; any other text comes back unchanged.
std::string without_credentials(std::string_view text);

// The URL text before its query and fragment (before the first "?" or "#"):
// parsed, it gives the whole text's scheme, host, port and path, without
// reading what a page may make megabytes long.
std::string_view before_query(std::string_view text);

}  // namespace zelo::url

#pragma once

// The host parser: domains (through IDNA), IPv4 in all its numeric forms,
// IPv6, and the opaque hosts of non-special URLs.

#include <optional>
#include <string>
#include <string_view>

#include "url/url.h"

namespace zelo::url {

// Parses a host. is_opaque is set for non-special URLs. None is failure.
std::optional<Host> parse_host(std::string_view input, bool is_opaque);

// The standard's domain to ASCII with beStrict false: an ASCII domain is
// lower-cased, any other goes through UTS #46 (idna.h); then the forbidden
// domain code point check. None is failure.
std::optional<std::string> domain_to_ascii(std::string_view domain);

}  // namespace zelo::url

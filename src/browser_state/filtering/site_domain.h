#pragma once

#include <string>
#include <string_view>

#include "base/result.h"

namespace zelo::filtering {

inline constexpr std::string_view kInvalidSiteDomain = "Enter a valid ASCII site domain";

// A site exception in its stored form: surrounding white space and trailing
// dots removed, lower-case ASCII letters, digits and inner hyphens in labels
// of 1 to 63 characters. Anything else is refused with kInvalidSiteDomain.
Result<std::string> normalize_site_domain(std::string_view text);

}  // namespace zelo::filtering

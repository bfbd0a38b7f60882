/*
 * Brings the text of a site exception to one stored spelling by trimming it, lower-casing a copy
 * and checking that copy label by label, so one bad label refuses the whole text.
 */
#include "browser_state/filtering/site_domain.h"

#include "text/white_space.h"

namespace zelo::filtering {

Result<std::string> normalize_site_domain(std::string_view text) {
  std::string_view trimmed = text::trim_white_space(text);
  while (!trimmed.empty() && trimmed.back() == '.') trimmed.remove_suffix(1);
  if (trimmed.empty()) return Error(std::string(kInvalidSiteDomain));

  std::string domain(trimmed);
  for (char& c : domain) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  size_t start = 0;
  while (true) {
    size_t end = domain.find('.', start);
    if (end == std::string::npos) end = domain.size();
    // In "a..b" the second pass has start 2 and end 2, which gives an empty label and a refusal;
    // trailing dots are already gone by here.
    const std::string_view label(domain.data() + start, end - start);
    if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-') {
      return Error(std::string(kInvalidSiteDomain));
    }
    for (const char c : label) {
      // Non-ASCII bytes and white space inside the text fail here.
      if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-')) {
        return Error(std::string(kInvalidSiteDomain));
      }
    }
    if (end == domain.size()) return domain;
    start = end + 1;
  }
}

}  // namespace zelo::filtering

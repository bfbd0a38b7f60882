#pragma once

// Downloading one icon image over HTTP(S) with libcurl, within fixed limits:
// one GET to exactly the given URL text (http and https only), TLS
// certificates and host names verified, no redirect followed, no content
// decoding, at most 524,288 body bytes, and a time limit for the whole
// exchange. Blocks its thread until the exchange ends.

#include <chrono>
#include <optional>
#include <string>

#include "base/result.h"

namespace zelo::browser {

inline constexpr std::chrono::milliseconds kIconDownloadTimeLimit{4000};

struct IconImage {
  std::string media_type;  // "image/..." from the response's Content-Type
  std::string body;        // 1 to 524,288 bytes
};

// The image, or nothing when the exchange gives none (no connection, TLS
// failure, time limit, a status outside 200-299, no image Content-Type, an
// empty or too long body). Fails only when no client can be made, with the
// client's text.
Result<std::optional<IconImage>> download_icon(
    const std::string& url, std::chrono::milliseconds time_limit = kIconDownloadTimeLimit);

}  // namespace zelo::browser

#pragma once

// What the command line or a second start asks the browser to open.

#include <string>

namespace zelo::records {

struct LaunchRequest {
  std::string url;          // the normalised URL
  bool is_private = false;  // JSON key `private`

  friend bool operator==(const LaunchRequest&, const LaunchRequest&) = default;
};

}  // namespace zelo::records

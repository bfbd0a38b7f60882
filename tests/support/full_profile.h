#pragma once

// A profile of a few years of browsing, written straight into the store's
// own tables: 100,000 history visits over 20,000 addresses, half of them on
// one site (the one a test types into the address field), and 10,000
// bookmarks in 100 folders of 100. Benchmarks and the real program's tests
// share it through `fill_full_profile` and the `zelo_full_profile` tool.

#include <string>

#include "base/result.h"
#include "browser_state/database/connection.h"

namespace zelo::testing {

struct FullProfile {
  // Origin of the site that half of the visited addresses are on, without a
  // final slash ("http://127.0.0.1:8801").
  std::string typed_site = "http://127.0.0.1:8801";
  bool visits = true;
  bool bookmarks = true;
};

inline constexpr int kFullProfileVisits = 100000;
inline constexpr int kFullProfileAddresses = 20000;
inline constexpr int kFullProfileFolders = 100;
inline constexpr int kFullProfileBookmarksPerFolder = 100;

// Replaces every visit and bookmark of the store by the profile's, in one
// transaction.
Result<void> fill_full_profile(database::Connection& connection, const FullProfile& profile);

}  // namespace zelo::testing

// zelo_full_profile <database path> [--typed-site <origin>] [--no-visits] [--no-bookmarks]
//
// Creates (or opens) a browser database as the program does and fills it with
// the full profile of tests/support/full_profile.h, for the real program's
// tests to start on.

#include <cstdio>
#include <string_view>

#include "browser_state/database/connection.h"
#include "full_profile.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <database path> [--typed-site <origin>] [--no-visits] [--no-bookmarks]\n",
                 argv[0]);
    return 2;
  }
  zelo::testing::FullProfile profile;
  for (int i = 2; i < argc; ++i) {
    std::string_view argument = argv[i];
    if (argument == "--typed-site" && i + 1 < argc) {
      profile.typed_site = argv[++i];
    } else if (argument == "--no-visits") {
      profile.visits = false;
    } else if (argument == "--no-bookmarks") {
      profile.bookmarks = false;
    } else {
      std::fprintf(stderr, "unknown argument: %s\n", argv[i]);
      return 2;
    }
  }
  auto connection = zelo::database::open_browser_database(argv[1]);
  if (!connection) {
    std::fprintf(stderr, "could not open the database: %s\n", connection.error().message.c_str());
    return 1;
  }
  if (auto filled = zelo::testing::fill_full_profile(*connection, profile); !filled) {
    std::fprintf(stderr, "could not fill the profile: %s\n", filled.error().message.c_str());
    return 1;
  }
  return 0;
}

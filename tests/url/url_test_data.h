#pragma once

// Where the URL tests find the web-platform-tests URL data: the shared folder
// beside the repository (CI places a copy there), or ZELO_SHARED_DIR given to
// CMake.

#include <filesystem>

namespace zelo::url {

inline std::filesystem::path url_test_data_directory() {
  return std::filesystem::path(ZELO_URL_TEST_DATA_DIR);
}

}  // namespace zelo::url

#pragma once

// Files the test suites read: a whole file as bytes, and the filter lists
// that Debian's uBlock Origin package ships.

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>

namespace zelo::testing_support {

// The whole file as bytes ("" when it cannot be read).
inline std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The list's path inside webext-ublock-origin-firefox, or empty.
inline std::filesystem::path find_shipped_list(const std::string& name) {
  const std::string suffix = "thirdparties/easylist/" + name;
  for (const char* root : {"/usr/share/webext", "/usr/share/mozilla/extensions"}) {
    std::error_code error;
    std::filesystem::recursive_directory_iterator it(root, error), end;
    for (; !error && it != end; it.increment(error)) {
      if (it->path().generic_string().ends_with(suffix)) return it->path();
    }
  }
  return {};
}

}  // namespace zelo::testing_support

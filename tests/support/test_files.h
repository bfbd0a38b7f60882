#pragma once

// Files of the test suites: a temporary folder per test, a whole file read as
// bytes, and the filter lists that Debian's uBlock Origin package ships.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>

namespace zelo::testing_support {

// A folder of its own under the temporary directory, removed with everything
// in it (even where a test took away the owner's rights) when it goes.
class TempDir {
 public:
  explicit TempDir(std::string_view prefix = "zelo-storage") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    char* made = ::mkdtemp(pattern.data());
    if (made == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = made;
  }
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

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

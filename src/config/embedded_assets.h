#pragma once

// The web front end compiled into the program: every file of the front-end
// build, Brotli-compressed, looked up by its exact path ("/index.html",
// "/assets/index-Cj5X7ttq.js"), and the content-security hashes that come
// with the pages.

#include <cstddef>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace zelo::config {

struct EmbeddedFile {
  std::string_view path;
  std::span<const unsigned char> brotli;
};

// What the build generates: the files and the hash of the shell's own
// document-start script in hash-source form ("'sha256-...'").
struct EmbeddedAssetTable {
  std::span<const EmbeddedFile> files;
  std::string_view shell_script_hash;
};

// The generated table of this build (defined by the generated source that is
// linked into the program).
EmbeddedAssetTable embedded_asset_table();

// Decompresses Brotli data (RFC 7932) into a new buffer.
Result<std::string> brotli_decompress(std::span<const unsigned char> data);

// The asset set the application context keeps.
class EmbeddedAssets {
 public:
  EmbeddedAssets() = default;
  explicit EmbeddedAssets(const EmbeddedAssetTable& table);

  // The decompressed bytes of the file at exactly this path, or nothing when
  // the path is not in the table. Decompresses on every call.
  std::optional<std::string> get(std::string_view path) const;
  bool contains(std::string_view path) const;
  std::vector<std::string> paths() const;

  // Hashes that apply to every page, and those of one page (none here).
  const std::vector<std::string>& global_script_hashes() const { return global_script_hashes_; }
  std::vector<std::string> page_script_hashes(std::string_view path) const;

 private:
  std::map<std::string, std::span<const unsigned char>, std::less<>> files_;
  std::vector<std::string> global_script_hashes_;
  std::map<std::string, std::vector<std::string>, std::less<>> page_script_hashes_;
};

}  // namespace zelo::config

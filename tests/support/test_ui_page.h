#pragma once

// A small UI page of the tests' own, served as the application's content in
// place of the front end: it calls no command by itself, so a test decides
// every call the back end gets. Its policy allows its own stylesheet and no
// inline style.

#include <brotli/encode.h>

#include <string>
#include <vector>

#include "config/app_context.h"

namespace zelo::testing_support {

inline std::vector<unsigned char> brotli(const std::string& text) {
  std::size_t size = BrotliEncoderMaxCompressedSize(text.size());
  std::vector<unsigned char> out(size);
  BrotliEncoderCompress(BROTLI_DEFAULT_QUALITY, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_TEXT, text.size(),
                        reinterpret_cast<const uint8_t*>(text.data()), &size, out.data());
  out.resize(size);
  return out;
}

inline config::EmbeddedAssets test_ui_assets() {
  static const std::vector<unsigned char> page = brotli(
      "<!doctype html><html><head><title>Test UI</title><link rel='stylesheet' href='/test.css'></head>"
      "<body><div class='strip'>Test UI<br><br>tab strip<br>of the shell test</div></body></html>");
  static const std::vector<unsigned char> style = brotli(
      "body { margin: 0; height: 100vh; background: #20263a; color: #e8ecf8; font: 22px sans-serif; }"
      ".strip { width: 180px; padding: 20px; }");
  static config::EmbeddedFile files[] = {{"/index.html", page}, {"/test.css", style}};
  return config::EmbeddedAssets(
      config::EmbeddedAssetTable{files, config::embedded_asset_table().shell_script_hash});
}

}  // namespace zelo::testing_support

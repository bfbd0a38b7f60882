/*
 * Checks how compressed front-end files are found by path and turned into responses with a status,
 * a content type and, for pages, a security policy. A fixture compresses six small files, builds a
 * table from them and wraps it in the asset object that the tests query, directly or through
 * serve_asset. The policy helper and the decompressor also get tests of their own. The last test
 * reads the table embedded in the build, so its outcome depends on the bundled front end.
 */
#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "config/embedded_assets.h"
#include "shell_gtk/asset_server.h"

namespace zelo::config {
namespace {

using shell::gtk::add_policy_sources;
using shell::gtk::asset_content_type;
using shell::gtk::AssetResponse;
using shell::gtk::serve_asset;

std::vector<unsigned char> compress(const std::string& text) {
  // Holds the buffer's capacity going in; the encoder overwrites it with the number of bytes it
  // wrote.
  size_t size = BrotliEncoderMaxCompressedSize(text.size()) + 64;
  std::vector<unsigned char> out(size);
  EXPECT_TRUE(BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, text.size(),
                                    reinterpret_cast<const uint8_t*>(text.data()), &size,
                                    out.data()));
  // Cuts the unused tail, so the table's sizes cover the Brotli stream alone.
  out.resize(size);
  return out;
}

constexpr std::string_view kPolicy =
    "default-src 'self'; img-src 'self' data:; style-src 'self' 'unsafe-inline'; script-src 'self'";

// A small front end: a page, a script, a stylesheet, an icon and a page in a folder.
class AssetsTest : public testing::Test {
 protected:
  // Works in two passes: the records are made only once paths_ and data_ have stopped growing,
  // because growth relocates the elements they are made from.
  AssetsTest() {
    add("/index.html", "<!doctype html><title>Zelo</title>");
    add("/assets/index-abc.js", "export {};");
    add("/assets/index-abc.css", "body{}");
    add("/docs/index.html", "<p>docs</p>");
    // The eight bytes are the PNG signature; what follows is no real image, as only the start
    // matters for detecting the type.
    add("/favicon.png", std::string("\x89PNG\r\n\x1a\n", 8) + "rest");
    add("/picture.svg", "<svg xmlns='http://www.w3.org/2000/svg'/>");
    for (size_t i = 0; i < paths_.size(); ++i) {
      files_.push_back({paths_[i], {data_[i].data(), data_[i].size()}});
    }
    assets_ = EmbeddedAssets(EmbeddedAssetTable{files_, "'sha256-shellscript='"});
  }

  void add(std::string path, const std::string& content) {
    paths_.push_back(std::move(path));
    data_.push_back(compress(content));
  }

  // Entry i of paths_ and data_ describes the same file. assets_ is declared last and so destroyed
  // first, before the storage its table was built from.
  std::vector<std::string> paths_;
  std::vector<std::vector<unsigned char>> data_;
  std::vector<EmbeddedFile> files_;
  EmbeddedAssets assets_;
};

// The raw lookup has no fallbacks: a missing leading slash or a different case finds nothing.
// Resolving loose requests is left to serve_asset.
TEST_F(AssetsTest, LookupIsByExactPathAndDecompresses) {
  EXPECT_EQ(assets_.get("/assets/index-abc.js"), "export {};");
  EXPECT_EQ(assets_.get("assets/index-abc.js"), std::nullopt);
  EXPECT_EQ(assets_.get("/ASSETS/index-abc.js"), std::nullopt);
  EXPECT_EQ(assets_.global_script_hashes(), std::vector<std::string>{"'sha256-shellscript='"});
  EXPECT_TRUE(assets_.page_script_hashes("/index.html").empty());
}

TEST_F(AssetsTest, PathsResolveWithTheirFallbacks) {
  struct Case {
    std::string_view request;
    std::string_view served;
  };
  // For example, "/docs" names no file here and ends at the folder's index page, "%2D" is decoded
  // to "-" before the lookup, and an unknown path gets the root page with status 200, not 404.
  const Case cases[] = {
      {"/index.html", "/index.html"},
      {"/", "/index.html"},
      {"", "/index.html"},
      {"/index", "/index.html"},
      {"/docs", "/docs/index.html"},
      {"/docs/", "/docs/index.html"},
      {"/assets/index-abc.js", "/assets/index-abc.js"},
      {"/assets/index%2Dabc.js", "/assets/index-abc.js"},
      {"/assets/index-mistyped.js", "/index.html"},
      {"/no/such/page", "/index.html"},
  };
  for (const Case& c : cases) {
    AssetResponse response = serve_asset(assets_, c.request, kPolicy);
    EXPECT_EQ(response.status, 200) << c.request;
    EXPECT_EQ(response.path, c.served) << c.request;
  }
}

TEST_F(AssetsTest, NothingToServeIsNotFound) {
  std::vector<EmbeddedFile> none;
  // Without a root page even the last fallback has nothing to give, which is when a 404 appears.
  EmbeddedAssets empty(EmbeddedAssetTable{none, ""});
  EXPECT_EQ(serve_asset(empty, "/index.html", kPolicy).status, 404);
}

TEST_F(AssetsTest, ContentTypes) {
  EXPECT_EQ(serve_asset(assets_, "/assets/index-abc.js", kPolicy).content_type, "text/javascript");
  EXPECT_EQ(serve_asset(assets_, "/assets/index-abc.css", kPolicy).content_type, "text/css");
  // "/" is typed as the root page itself, unlike "/index" below, which reaches the same file but
  // keeps the type of a name without an extension.
  EXPECT_EQ(serve_asset(assets_, "/", kPolicy).content_type, "text/html");
  EXPECT_EQ(serve_asset(assets_, "/favicon.png", kPolicy).content_type, "image/png");
  EXPECT_EQ(serve_asset(assets_, "/picture.svg", kPolicy).content_type, "image/svg+xml");

  // A fallback is served under the type of the path that was asked for.
  const std::vector<std::pair<std::string, std::string>> fallbacks = {
      {"/assets/index-mistyped.js", "text/javascript"},
      {"/assets/missing.css", "text/css"},
      {"/missing.json", "application/json"},
      {"/index", "application/octet-stream"},
      {"/docs", "application/octet-stream"},
      {"/no/such/page", "application/octet-stream"},
  };
  for (const auto& [path, type] : fallbacks) {
    const AssetResponse response = serve_asset(assets_, path, kPolicy);
    // Proves that the request did go through a fallback; otherwise the type check would say
    // nothing about one.
    EXPECT_NE(response.path, path) << path;
    EXPECT_EQ(response.content_type, type) << path;
  }

  // The content's own signature wins over the name, except for SVG.
  EXPECT_EQ(asset_content_type("/x.bin", std::string("\x89PNG\r\n\x1a\n", 8)), "image/png");
  EXPECT_EQ(asset_content_type("/x.svg", "GIF89a"), "image/svg+xml");
  EXPECT_EQ(asset_content_type("/x.json", "{}"), "application/json");
  EXPECT_EQ(asset_content_type("/x.ico", "text"), "image/vnd.microsoft.icon");
  EXPECT_EQ(asset_content_type("/x.txt", "text"), "text/plain");
  EXPECT_EQ(asset_content_type("/x.wasm", "text"), "application/octet-stream");
  // The dot belongs to the folder, so the file has no extension to judge by.
  EXPECT_EQ(asset_content_type("/folder.d/file", "text"), "application/octet-stream");
}

TEST_F(AssetsTest, PagesCarryThePolicyWithHashesAndFreshNonces) {
  AssetResponse page = serve_asset(assets_, "/index.html", kPolicy);
  // The shell script's hash goes into script-src alone, while both directives get a nonce of 24
  // characters, the base64 length of 16 bytes. regex_match must cover the whole policy, so an
  // extra source or directive fails too.
  const std::regex expected(
      "default-src 'self'; img-src 'self' data:; "
      "style-src 'self' 'unsafe-inline' 'nonce-[A-Za-z0-9+/=]{24}'; "
      "script-src 'self' 'sha256-shellscript=' 'nonce-[A-Za-z0-9+/=]{24}'");
  EXPECT_TRUE(std::regex_match(page.content_security_policy, expected))
      << page.content_security_policy;
  // Serving the same page twice must give different policies, since a nonce that repeats could be
  // predicted.
  EXPECT_NE(page.content_security_policy,
            serve_asset(assets_, "/index.html", kPolicy).content_security_policy);
  EXPECT_EQ(serve_asset(assets_, "/assets/index-abc.js", kPolicy).content_security_policy, "");
}

// A directive is matched by its whole name, so script-src-elem stays as it was. A missing
// directive is appended with just the new sources, without copying 'self' from default-src, and an
// empty list adds no directive.
TEST(PolicySources, AddsToTheNamedDirectiveOnly) {
  EXPECT_EQ(add_policy_sources("script-src 'self'; script-src-elem 'self'", "script-src", {"'a'"}),
            "script-src 'self' 'a'; script-src-elem 'self'");
  EXPECT_EQ(add_policy_sources("default-src 'self'", "script-src", {"'a'", "'b'"}),
            "default-src 'self'; script-src 'a' 'b'");
  EXPECT_EQ(add_policy_sources("default-src 'self'", "script-src", {}), "default-src 'self'");
}

TEST(BrotliDecompress, RefusesDamagedData) {
  const unsigned char garbage[] = {0xff, 0xff, 0xff, 0x00, 0x12};
  EXPECT_FALSE(brotli_decompress(garbage).ok());
}

// The front end this build embeds: one page naming its entry script and one
// stylesheet, and the chunks the entry loads later, all in the table and the
// scripts served as scripts.
TEST(EmbeddedFrontEnd, PageNamesTheBundlesItCarries) {
  EmbeddedAssets assets(embedded_asset_table());
  std::optional<std::string> page = assets.get("/index.html");
  ASSERT_TRUE(page.has_value());
  // The matches point into the text held by page, which therefore has to outlive them.
  std::smatch script;
  std::smatch style;
  ASSERT_TRUE(std::regex_search(*page, script,
                                std::regex("<script type=\"module\" crossorigin src=\"(/assets/index-[^\"]+\\.js)\"")));
  ASSERT_TRUE(std::regex_search(*page, style,
                                std::regex("<link rel=\"stylesheet\" crossorigin href=\"(/assets/index-[^\"]+\\.css)\"")));
  EXPECT_TRUE(assets.contains(script[1].str()));
  EXPECT_TRUE(assets.contains(style[1].str()));
  std::size_t chunks = 0;
  for (const std::string& path : assets.paths()) {
    // Whatever is neither the page, its stylesheet nor its entry script must be a script chunk
    // under /assets/.
    if (path == "/index.html" || path == style[1].str() || path == script[1].str()) continue;
    EXPECT_TRUE(path.starts_with("/assets/") && path.ends_with(".js")) << path;
    ++chunks;
  }
  // Without a chunk the loop above would pass having checked nothing.
  EXPECT_GT(chunks, 0u);
  for (const std::string& path : assets.paths()) {
    if (!path.ends_with(".js")) continue;
    EXPECT_EQ(shell::gtk::serve_asset(assets, path, "").content_type, "text/javascript") << path;
  }
  ASSERT_EQ(assets.global_script_hashes().size(), 1u);
  // A quoted SHA-256 source has 2 quotes, 7 characters of "sha256-" and 44 of base64 for the
  // 32-byte digest: 53 in all.
  EXPECT_EQ(assets.global_script_hashes()[0].size(), 53u);
}

}  // namespace
}  // namespace zelo::config

// Turns a request path into an embedded asset with a content type and, for HTML, a content
// security policy. serve_asset decodes the path, tries a short list of names in order and takes
// the first that exists. The type comes from the leading bytes of the body or from the extension.
// For a page, the given policy is extended with script hashes and fresh nonces.
#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/asset_server.h"

#include <glib.h>

#include <array>
#include <random>

namespace zelo::shell::gtk {
namespace {

bool ends_with(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::string_view extension_of(std::string_view path) {
  const size_t slash = path.rfind('/');
  const size_t dot = path.rfind('.');
  // A dot counts only after the last slash, so "v1.2/readme" has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) return {};
  return path.substr(dot + 1);
}

// Decodes in a single pass: "%41" gives "A", and "%2541" gives "%41" with no second round. A
// percent sign without two hex digits after it is copied as it stands, so "50%" is unchanged.
std::string percent_decode(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const int high = hex(text[i + 1]);
      const int low = hex(text[i + 2]);
      if (high >= 0 && low >= 0) {
        out += static_cast<char>(high * 16 + low);
        i += 2;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

std::string_view sniffed_type(std::string_view content) {
  struct Signature {
    std::string_view bytes;
    std::string_view type;
  };
  // The entry with zero bytes states its length, because a plain literal would end at the first
  // zero and leave an empty signature, which matches any content.
  static constexpr std::array<Signature, 9> kSignatures{{
      {"\x89PNG\r\n\x1a\n", "image/png"},
      {"\xff\xd8\xff", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {std::string_view("\x00\x00\x01\x00", 4), "image/vnd.microsoft.icon"},
      {"wOFF", "font/woff"},
      {"wOF2", "font/woff2"},
      {"%PDF-", "application/pdf"},
      {"OTTO", "font/otf"},
  }};
  for (const Signature& signature : kSignatures) {
    if (content.substr(0, signature.bytes.size()) == signature.bytes) return signature.type;
  }
  // The length test comes first because substr(8, 4) throws when the content is shorter than 8
  // bytes. Bytes 4 to 7 are not compared.
  if (content.size() >= 12 && content.substr(0, 4) == "RIFF" && content.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  return {};
}

}  // namespace

std::string asset_content_type(std::string_view path, std::string_view content) {
  const std::string_view extension = extension_of(path);
  // For "svg" the name alone decides. For the rest, recognised bytes win over the extension, so
  // GIF data named "a.txt" is served as image/gif.
  if (extension != "svg") {
    if (std::string_view sniffed = sniffed_type(content); !sniffed.empty()) {
      return std::string(sniffed);
    }
  }
  if (extension == "js") return "text/javascript";
  if (extension == "css") return "text/css";
  if (extension == "html") return "text/html";
  if (extension == "json") return "application/json";
  if (extension == "svg") return "image/svg+xml";
  if (extension == "ico") return "image/vnd.microsoft.icon";
  if (extension == "txt") return "text/plain";
  return "application/octet-stream";
}

// Appends sources to one directive and copies the rest of the policy unchanged. With "img-src a;
// script-src b", "script-src" and the source "c", the result is "img-src a; script-src b c".
std::string add_policy_sources(std::string_view policy, std::string_view directive,
                               const std::vector<std::string>& sources) {
  if (sources.empty()) return std::string(policy);
  std::string added;
  for (const std::string& source : sources) added += " " + source;

  std::string out;
  bool found = false;
  size_t start = 0;
  while (start <= policy.size()) {
    size_t end = policy.find(';', start);
    if (end == std::string_view::npos) end = policy.size();
    std::string_view part = policy.substr(start, end - start);
    const size_t first = part.find_first_not_of(' ');
    std::string_view trimmed = first == std::string_view::npos ? std::string_view{} : part.substr(first);
    out += part;
    // The name must end the part or be followed by a space, so "script-src-elem" is not taken for
    // "script-src". Only the first match is extended.
    if (!found && (trimmed == directive || (trimmed.size() > directive.size() &&
                                            trimmed.substr(0, directive.size()) == directive &&
                                            trimmed[directive.size()] == ' '))) {
      out += added;
      found = true;
    }
    if (end == policy.size()) break;
    out += ';';
    start = end + 1;
  }
  // A missing directive goes at the end; for an empty policy it becomes the whole result, without
  // a separator.
  if (!found) {
    if (!out.empty()) out += "; ";
    out += std::string(directive) + added;
  }
  return out;
}

std::string fresh_nonce_source() {
  std::random_device device;
  std::array<unsigned char, 16> bytes{};
  for (unsigned char& byte : bytes) byte = static_cast<unsigned char>(device());
  // GLib allocates this string, so it is copied into source before g_free. The 16 bytes come out
  // as 24 characters.
  gchar* base64 = g_base64_encode(bytes.data(), bytes.size());
  std::string source = std::string("'nonce-") + base64 + "'";
  g_free(base64);
  return source;
}

AssetResponse serve_asset(const config::EmbeddedAssets& assets, std::string_view request_path,
                          std::string_view policy) {
  std::string_view raw = request_path;
  // One trailing slash is dropped before decoding, so an encoded "%2F" at the end stays part of
  // the name. A bare "/" ends up empty and becomes index.html below.
  if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
  std::string path = percent_decode(raw);
  if (!path.empty() && path.front() == '/') path.erase(0, 1);
  if (path.empty()) path = "index.html";

  // For "/docs/" the names tried are /docs, /docs.html, /docs/index.html and then /index.html.
  const std::array<std::string, 4> candidates{path, path + ".html", path + "/index.html",
                                              "index.html"};
  std::optional<std::string> body;
  std::string served;
  for (size_t i = 0; i < candidates.size(); ++i) {
    served = "/" + candidates[i];
    body = assets.get(served);
    if (body) break;
    if (i + 1 < candidates.size()) {
      g_debug("asset %s not found; trying %s", served.c_str(), candidates[i + 1].c_str());
    }
  }
  AssetResponse response;
  if (!body) {
    g_warning("asset not found: %s", path.c_str());
    response.status = 404;
    return response;
  }
  response.path = served;
  // The type follows the path that was asked for, also when a fallback
  // stands in for it.
  response.content_type = asset_content_type(path, *body);
  if (ends_with(served, ".html")) {
    // Page hashes are looked up under the name that was served, since a fallback page brings its
    // own scripts.
    std::vector<std::string> script_sources = assets.global_script_hashes();
    for (std::string& hash : assets.page_script_hashes(served)) script_sources.push_back(hash);
    script_sources.push_back(fresh_nonce_source());
    std::string completed = add_policy_sources(policy, "script-src", script_sources);
    response.content_security_policy =
        add_policy_sources(completed, "style-src", {fresh_nonce_source()});
  }
  // Moved last, because the content type above is worked out from the body.
  response.body = std::move(*body);
  return response;
}

}  // namespace zelo::shell::gtk

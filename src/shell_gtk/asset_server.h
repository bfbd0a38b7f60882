#pragma once

// Serving the embedded front end to the webviews under the application's own
// origin: path resolution with its fallbacks, content types, and the content
// security policy sent with every page.

#include <string>
#include <string_view>
#include <vector>

#include "config/embedded_assets.h"

namespace zelo::shell::gtk {

struct AssetResponse {
  int status = 200;  // 200, or 404 when nothing could be served
  std::string path;  // the table path that was served ("/index.html")
  std::string content_type;
  std::string body;
  std::string content_security_policy;  // empty: no header
};

// The content type of a served file: from the content's own signature where
// it has a recognisable binary one (not tried for ".svg"), otherwise from the
// extension of the requested path.
std::string asset_content_type(std::string_view path, std::string_view content);

// Adds sources to one directive of a policy ("script-src 'self'" + "'nonce-x'").
std::string add_policy_sources(std::string_view policy, std::string_view directive,
                               const std::vector<std::string>& sources);

// A fresh nonce source ("'nonce-...'").
std::string fresh_nonce_source();

// Answers one request for the application's origin. `request_path` is the
// URL's path without query or fragment, still percent-encoded. `policy` is the
// configured content security policy, completed for ".html" pages with the
// asset set's script hashes and fresh nonces.
AssetResponse serve_asset(const config::EmbeddedAssets& assets, std::string_view request_path,
                          std::string_view policy);

}  // namespace zelo::shell::gtk

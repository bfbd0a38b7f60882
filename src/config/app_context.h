#pragma once

// The application context: everything the shell needs before its event loop
// starts. Built once at start-up from the build-time configuration
// (capabilities/app.config.json, compiled in) and the embedded front end,
// then owned by the shell and never changed.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/capability_table.h"
#include "config/embedded_assets.h"

namespace zelo::config {

// The configuration file's text, compiled into the program.
std::string_view app_config_source();

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  friend bool operator==(const SemanticVersion&, const SemanticVersion&) = default;
};

struct WindowConfig {
  std::string label;
  std::string page;  // path of the application's own content the UI webview shows
  std::string title;
  double width = 0;  // inner size, logical pixels
  double height = 0;
  double min_width = 0;
  double min_height = 0;
  bool center = false;
  bool native_drag_drop = false;  // false: drops stay with the page
  bool create_at_start = true;
};

struct PackageMetadata {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct ApplicationContext {
  std::string product_name;
  std::string version;
  std::string identifier;  // names the per-user data folder
  std::vector<WindowConfig> windows;
  std::string content_security_policy;
  bool freeze_prototypes = false;
  PackageMetadata package;
  // Windows take their icon from the icon theme under this name.
  std::string default_window_icon_name;
  // Which webview may call which command (the capability files, resolved).
  capabilities::CapabilityTable capabilities;
  EmbeddedAssets assets;
};

// Parses "major.minor.patch" (digits only, no leading zeros).
Result<SemanticVersion> parse_semantic_version(std::string_view text);

// Builds the context from the compiled-in configuration text and the asset
// set. The configuration is part of the program, so a configuration that
// does not read is a fault of the build: it throws (std::runtime_error).
ApplicationContext build_app_context(const EmbeddedAssets& assets);
// The same from a given configuration text.
ApplicationContext build_app_context_from(std::string_view config_text,
                                          const EmbeddedAssets& assets);

// Body of the start-up thread that builds the context.
ApplicationContext app_context_thread_main(const EmbeddedAssets& assets);

}  // namespace zelo::config

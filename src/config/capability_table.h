#pragma once

// Which webview may call which command.
//
// Built once from the permission and capability files under capabilities/
// (compiled into the program) and read-only afterwards. A permission names
// the commands it allows; a capability covers the webviews whose labels
// match its patterns, on the origins it admits, and grants its permissions.
// The resolved table maps each command to its grants.
//
// A call is admitted when it comes from the top frame of its webview and
// some grant of the command matches both the webview's label and the origin
// of the document the webview shows. Otherwise the caller gets
// "Command <name> not allowed by ACL".

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/embedded_file.h"
#include "base/result.h"

namespace zelo::capabilities {

// The files compiled in by the build: "permissions/*.json" and "capabilities/*.json".
std::span<const EmbeddedFile> embedded_capability_files();

// Where a grant applies: the application's own content, or the documents
// whose URL matches a URL pattern such as "https://*:*/*". A pattern is
// "<scheme>://<host>[:<port>]/<path>"; `*` in any part matches any run of
// characters (also an absent port); query and fragment are not restricted.
struct GrantOrigin {
  bool app = false;
  std::string pattern;  // remote only

  friend bool operator==(const GrantOrigin&, const GrantOrigin&) = default;
};

struct CommandGrant {
  GrantOrigin origin;
  std::vector<std::string> webview_patterns;  // globs: `*` matches any run of characters
  std::string capability;                     // the capability it came from
};

// The caller of a command as the shell saw it.
struct Caller {
  std::string_view webview_label;
  std::string_view document_url;
  bool top_frame = true;
};

class CapabilityTable {
 public:
  // Resolves the table from permission files and capability files (JSON).
  static Result<CapabilityTable> resolve(std::span<const EmbeddedFile> files);
  // The table of the files compiled into the program. Their resolution is
  // checked by the tests; a failure here ends the program.
  static const CapabilityTable& built_in();

  bool admits(std::string_view command, const Caller& caller) const;
  const std::vector<CommandGrant>* grants(std::string_view command) const;
  std::size_t command_count() const { return grants_.size(); }

 private:
  std::map<std::string, std::vector<CommandGrant>, std::less<>> grants_;
};

// The refusal text: "Command <name> not allowed by ACL".
std::string not_allowed_message(std::string_view command);

// Glob match: `*` matches any run of characters, everything else itself.
bool glob_matches(std::string_view pattern, std::string_view text);
// Whether a document URL matches a grant's origin.
bool origin_matches(const GrantOrigin& origin, std::string_view document_url);

}  // namespace zelo::capabilities

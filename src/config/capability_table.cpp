/*
 * Joins permission and capability files into a map from command name to grants, and decides from
 * that map whether a call is admitted. resolve does the joining up front and copies the webview
 * patterns into every grant, so admits needs one lookup and a walk over that command's grants,
 * testing the origin and then the label. The first problem found makes resolve return an Error
 * that names the file, and no table.
 */
#include "config/capability_table.h"

#include <cstdio>
#include <cstdlib>
#include <set>

#include "json/value.h"
#include "shell/app_origin.h"
#include "url/address.h"
#include "url/url.h"

namespace zelo::capabilities {

namespace {

// Has no "://", so it can't be mistaken for a URL pattern.
constexpr std::string_view kAppOriginName = "app";

// An empty list and empty elements are accepted; only a missing key, a value that is not a list or
// an element that is not text is an error. `where` is the file path that starts the message.
Result<std::vector<std::string>> texts_of(const json::Value& object, std::string_view key,
                                          std::string_view where) {
  const json::Value* value = object.find(key);
  if (value == nullptr || !value->is_array()) {
    return Error(std::string(where) + ": \"" + std::string(key) + "\" must be a list of texts");
  }
  std::vector<std::string> texts;
  for (const auto& element : value->as_array()) {
    if (!element.is_string()) {
      return Error(std::string(where) + ": \"" + std::string(key) + "\" must be a list of texts");
    }
    texts.push_back(element.as_string());
  }
  return texts;
}

// Stricter than texts_of: an empty text is refused as well, with the same message as a missing
// one.
Result<std::string> text_of(const json::Value& object, std::string_view key, std::string_view where) {
  const json::Value* value = object.find(key);
  if (value == nullptr || !value->is_string() || value->as_string().empty()) {
    return Error(std::string(where) + ": \"" + std::string(key) + "\" must be a text");
  }
  return value->as_string();
}

// The parts are views into the pattern handed to split_pattern and are valid only as long as that
// text is.
struct PatternParts {
  std::string_view scheme;
  std::string_view host;
  std::optional<std::string_view> port;
  std::string_view path;
};

std::optional<PatternParts> split_pattern(std::string_view pattern) {
  const auto scheme_end = pattern.find("://");
  if (scheme_end == std::string_view::npos || scheme_end == 0) return std::nullopt;
  PatternParts parts;
  parts.scheme = pattern.substr(0, scheme_end);
  std::string_view rest = pattern.substr(scheme_end + 3);
  const auto path_start = rest.find('/');
  if (path_start == std::string_view::npos) return std::nullopt;
  std::string_view authority = rest.substr(0, path_start);
  parts.path = rest.substr(path_start);
  const auto bracket = authority.rfind(']');
  const auto colon = authority.rfind(':');
  // Colons inside an IPv6 address are not port separators. In "[::1]" the last colon lies before
  // the bracket, so there is no port; in "[::1]:8080" it lies after it and the port is "8080".
  if (colon != std::string_view::npos && (bracket == std::string_view::npos || colon > bracket)) {
    parts.host = authority.substr(0, colon);
    parts.port = authority.substr(colon + 1);
  } else {
    parts.host = authority;
  }
  if (parts.host.empty()) return std::nullopt;
  return parts;
}

}  // namespace

std::string not_allowed_message(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

// On a mismatch the last `*` takes one more character and matching resumes behind it. With "*ab"
// and "aab", the first try matches "a" and fails at the second "a"; the star then takes the first
// "a" and "ab" fits the rest. Going back to the last star is enough, because it can absorb
// whatever an earlier one could.
bool glob_matches(std::string_view pattern, std::string_view text) {
  // Iterative matching with one back-tracking point (the last `*`).
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, resume = 0;
  while (t < text.size()) {
    if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = t;
    } else if (p < pattern.size() && pattern[p] == text[t]) {
      ++p;
      ++t;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      t = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up and trailing stars are skipped, so "*" also matches an empty text. This is
  // how a `*` port matches a URL without one.
  return p == pattern.size();
}

bool origin_matches(const GrantOrigin& origin, std::string_view document_url) {
  if (origin.app) return shell::is_app_content_url(document_url);
  // resolve has already refused patterns that don't split, so this guards origins built in some
  // other way.
  auto parts = split_pattern(origin.pattern);
  if (!parts) return false;
  // Neither query nor fragment is matched: a page's own long address costs
  // only what the rest of it takes.
  auto url = url::parse(url::before_query(document_url));
  if (!url) return false;
  if (!glob_matches(parts->scheme, url->scheme())) return false;
  if (!glob_matches(parts->host, url->hostname())) return false;
  // A pattern without a port matches only a URL whose port() is empty.
  if (!glob_matches(parts->port.value_or(""), url->port())) return false;
  return glob_matches(parts->path, url->pathname());
}

Result<CapabilityTable> CapabilityTable::resolve(std::span<const EmbeddedFile> files) {
  // Permissions are collected from all files before any capability is joined, so the order of the
  // files doesn't matter. The capabilities wait in a list with their paths for the error messages.
  std::map<std::string, std::vector<std::string>, std::less<>> permissions;
  std::vector<std::pair<std::string, json::Value>> capabilities;
  for (const auto& file : files) {
    auto parsed = json::parse_value(file.content);
    if (!parsed) return Error::with_cause(std::string(file.path), parsed.message());
    if (!parsed->is_object()) return Error(std::string(file.path) + ": must be an object");
    // A file under neither prefix must still parse as an object but adds nothing.
    if (file.path.starts_with("permissions/")) {
      const json::Value* list = parsed->find("permissions");
      if (list == nullptr || !list->is_array()) {
        return Error(std::string(file.path) + ": \"permissions\" must be a list");
      }
      for (const auto& permission : list->as_array()) {
        if (!permission.is_object()) return Error(std::string(file.path) + ": a permission must be an object");
        auto identifier = text_of(permission, "identifier", file.path);
        if (!identifier) return identifier.error();
        auto commands = texts_of(permission, "commands", file.path);
        if (!commands) return commands.error();
        if (!permissions.emplace(*identifier, std::move(*commands)).second) {
          return Error(std::string(file.path) + ": permission " + *identifier + " is declared twice");
        }
      }
    } else if (file.path.starts_with("capabilities/")) {
      capabilities.emplace_back(std::string(file.path), std::move(*parsed));
    }
  }

  CapabilityTable table;
  std::set<std::string> seen;
  for (const auto& [path, capability] : capabilities) {
    auto identifier = text_of(capability, "identifier", path);
    if (!identifier) return identifier.error();
    if (!seen.insert(*identifier).second) {
      return Error(path + ": capability " + *identifier + " is declared twice");
    }
    auto webviews = texts_of(capability, "webviews", path);
    if (!webviews) return webviews.error();
    auto origins = texts_of(capability, "origins", path);
    if (!origins) return origins.error();
    auto granted = texts_of(capability, "permissions", path);
    if (!granted) return granted.error();

    std::vector<GrantOrigin> grant_origins;
    for (const auto& origin : *origins) {
      if (origin == kAppOriginName) {
        grant_origins.push_back({true, ""});
      } else if (split_pattern(origin)) {
        grant_origins.push_back({false, origin});
      } else {
        return Error(path + ": " + origin + " is not an origin pattern");
      }
    }
    for (const auto& permission : *granted) {
      auto found = permissions.find(permission);
      if (found == permissions.end()) {
        return Error(path + ": unknown permission " + permission);
      }
      // Every command gets one grant for each origin: a permission with 2 commands in a capability
      // with 2 origins adds 4 grants. With no origins the command still gets an entry, an empty
      // one, which command_count counts and admits refuses.
      for (const auto& command : found->second) {
        auto& grants = table.grants_[command];
        for (const auto& origin : grant_origins) {
          grants.push_back({origin, *webviews, *identifier});
        }
      }
    }
  }
  return table;
}

const CapabilityTable& CapabilityTable::built_in() {
  // A function-local static is initialised once, even when several threads get here together.
  static const CapabilityTable table = [] {
    auto resolved = resolve(embedded_capability_files());
    if (!resolved) {
      std::fprintf(stderr, "the compiled-in capability table is invalid: %s\n", resolved.message().c_str());
      std::exit(101);
    }
    return std::move(resolved).value();
  }();
  return table;
}

// Label and origin must match within the same grant; a label from one grant and an origin from
// another don't add up. An unknown command is refused.
bool CapabilityTable::admits(std::string_view command, const Caller& caller) const {
  if (!caller.top_frame) return false;
  auto found = grants_.find(command);
  if (found == grants_.end()) return false;
  for (const auto& grant : found->second) {
    if (!origin_matches(grant.origin, caller.document_url)) continue;
    for (const auto& pattern : grant.webview_patterns) {
      if (glob_matches(pattern, caller.webview_label)) return true;
    }
  }
  return false;
}

// The pointer leads into the table, so it must not outlive it. Null means the command has no
// entry.
const std::vector<CommandGrant>* CapabilityTable::grants(std::string_view command) const {
  auto found = grants_.find(command);
  return found == grants_.end() ? nullptr : &found->second;
}

}  // namespace zelo::capabilities

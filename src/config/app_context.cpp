/*
 * Turns the configuration JSON into an ApplicationContext, together with the asset set and the
 * resolved capability table. The small readers at the top fetch one member each and check its
 * type; they and the builder report through fail, which throws, so a half-filled context never
 * reaches the caller. Only parse_semantic_version returns its error as a Result, which the builder
 * then passes to fail.
 */
#include "config/app_context.h"

#include <charconv>
#include <stdexcept>

#include "json/value.h"

namespace zelo::config {
namespace {

[[noreturn]] void fail(const std::string& what) {
  throw std::runtime_error("the build-time configuration is invalid: " + what);
}

// The returned reference points into `object`, so the parsed document must outlive it. A missing
// key throws, which makes every key read through here required.
const json::Value& member(const json::Value& object, std::string_view key) {
  const json::Value* value = object.find(key);
  if (value == nullptr) fail("missing \"" + std::string(key) + "\"");
  return *value;
}

std::string text(const json::Value& object, std::string_view key) {
  const json::Value& value = member(object, key);
  if (!value.is_string()) fail("\"" + std::string(key) + "\" is not text");
  return value.as_string();
}

double number(const json::Value& object, std::string_view key) {
  const json::Value& value = member(object, key);
  if (!value.is_number()) fail("\"" + std::string(key) + "\" is not a number");
  return value.as_double();
}

bool flag(const json::Value& object, std::string_view key) {
  const json::Value& value = member(object, key);
  if (!value.is_bool()) fail("\"" + std::string(key) + "\" is not true or false");
  return value.as_bool();
}

}  // namespace

Result<SemanticVersion> parse_semantic_version(std::string_view text) {
  SemanticVersion version;
  // Lets the loop fill the three fields in order.
  std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
  std::string_view rest = text;
  for (size_t i = 0; i < 3; ++i) {
    const size_t dot = rest.find('.');
    std::string_view part = i < 2 ? rest.substr(0, dot) : rest;
    // A lone "0" is a valid part, so "0.1.0" passes while "01.2.3" does not.
    if ((i < 2 && dot == std::string_view::npos) || part.empty() ||
        (part.size() > 1 && part.front() == '0')) {
      return Error("Invalid version " + std::string(text));
    }
    // from_chars takes no sign for an unsigned target and no leading space, and it reports a
    // number too large for 64 bits as an error instead of wrapping.
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), *parts[i]);
    if (error != std::errc() || end != part.data() + part.size()) {
      return Error("Invalid version " + std::string(text));
    }
    if (i < 2) rest = rest.substr(dot + 1);
  }
  return version;
}

ApplicationContext build_app_context_from(std::string_view config_text,
                                          const EmbeddedAssets& assets) {
  Result<json::Value> parsed = json::parse_value(config_text);
  if (!parsed) fail(parsed.message());
  const json::Value& config = parsed.value();
  if (!config.is_object()) fail("not an object");

  ApplicationContext context;
  context.product_name = text(config, "productName");
  context.version = text(config, "version");
  context.identifier = text(config, "identifier");

  const json::Value& windows = member(config, "windows");
  if (!windows.is_array()) fail("\"windows\" is not a list");
  for (const json::Value& entry : windows.as_array()) {
    // Each key must be present: the defaults in WindowConfig never stand in for a missing one, not
    // even for "createAtStart".
    WindowConfig window;
    window.label = text(entry, "label");
    window.page = text(entry, "page");
    window.title = text(entry, "title");
    window.width = number(entry, "width");
    window.height = number(entry, "height");
    window.min_width = number(entry, "minWidth");
    window.min_height = number(entry, "minHeight");
    window.center = flag(entry, "center");
    window.native_drag_drop = flag(entry, "nativeDragDrop");
    window.create_at_start = flag(entry, "createAtStart");
    context.windows.push_back(std::move(window));
  }
  context.content_security_policy = text(config, "contentSecurityPolicy");
  context.freeze_prototypes = flag(config, "freezePrototypes");

  // Copies the path map and the hashes; the compressed bytes themselves are only viewed, not
  // copied.
  context.assets = assets;
  context.default_window_icon_name = context.identifier;

  const json::Value& package = member(config, "package");
  // Reads the version text stored above, so that assignment has to come first.
  Result<SemanticVersion> version = parse_semantic_version(context.version);
  if (!version) fail(version.message());
  context.package.name = context.product_name;
  context.package.version = version.value();
  const json::Value& authors = member(package, "authors");
  if (!authors.is_array()) fail("\"authors\" is not a list");
  for (const json::Value& author : authors.as_array()) {
    if (!author.is_string()) fail("an author is not text");
    // Joins the authors into one text: "A" and "B" become "A:B". An empty list leaves the text
    // empty.
    if (!context.package.authors.empty()) context.package.authors += ":";
    context.package.authors += author.as_string();
  }
  context.package.description = text(package, "description");
  context.package.package_name = text(package, "name");

  // The context owns this table; CapabilityTable::built_in resolves the same files into another
  // one. A failure here throws, while there it ends the process.
  Result<capabilities::CapabilityTable> table =
      capabilities::CapabilityTable::resolve(capabilities::embedded_capability_files());
  if (!table) fail("capabilities: " + table.message());
  context.capabilities = std::move(table).value();
  return context;
}

ApplicationContext build_app_context(const EmbeddedAssets& assets) {
  return build_app_context_from(app_config_source(), assets);
}

// Exceptions from the build pass straight through. Under a bare std::thread they would terminate
// the process, so whoever starts the thread needs a way to carry them over.
ApplicationContext app_context_thread_main(const EmbeddedAssets& assets) {
  return build_app_context(assets);
}

}  // namespace zelo::config

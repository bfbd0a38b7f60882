/*
 * Builds the application context from the compiled-in configuration and pins the values that come
 * out, so a change to that configuration has to be matched here. Other sources are then passed to
 * the same builder to show that one it cannot read throws std::runtime_error. The version parser
 * is also tested alone, as its strictness decides whether a configuration is accepted.
 */
#include <gtest/gtest.h>

#include <stdexcept>

#include "config/app_context.h"

namespace zelo::config {
namespace {

TEST(AppContext, BuiltFromTheCompiledInConfiguration) {
  ApplicationContext context = build_app_context(EmbeddedAssets());
  EXPECT_EQ(context.product_name, "Zelo");
  EXPECT_EQ(context.version, "0.1.4");
  EXPECT_EQ(context.identifier.size(), 22u);
  ASSERT_EQ(context.windows.size(), 1u);
  const WindowConfig& main = context.windows[0];
  EXPECT_EQ(main.label, "main");
  EXPECT_EQ(main.page, "index.html");
  EXPECT_EQ(main.title, "Zelo");
  EXPECT_EQ(main.width, 1200);
  EXPECT_EQ(main.height, 800);
  EXPECT_EQ(main.min_width, 800);
  EXPECT_EQ(main.min_height, 600);
  EXPECT_FALSE(main.center);
  EXPECT_FALSE(main.native_drag_drop);
  EXPECT_TRUE(main.create_at_start);
  // The policy is pinned by its length, its first 42 characters and its ending, so an edit to it
  // usually means changing several of these.
  EXPECT_EQ(context.content_security_policy.size(), 123u);
  EXPECT_EQ(context.content_security_policy.substr(0, 42),
            "default-src 'self'; img-src 'self' asset: ");
  EXPECT_TRUE(context.content_security_policy.ends_with(
      " data:; style-src 'self' 'unsafe-inline'; script-src 'self'"));
  EXPECT_FALSE(context.freeze_prototypes);
  EXPECT_EQ(context.package.name, "Zelo");
  EXPECT_EQ(context.package.version, (SemanticVersion{0, 1, 4}));
  EXPECT_EQ(context.package.authors, "you");
  EXPECT_EQ(context.package.description, "A cross-platform desktop browser prototype");
  EXPECT_EQ(context.package.package_name, "zelo");
}

TEST(AppContext, AConfigurationThatDoesNotReadIsAFaultOfTheBuild) {
  // "{" is not complete JSON, while "[]" is valid JSON of the wrong kind; both must throw.
  EXPECT_THROW(build_app_context_from("{", EmbeddedAssets()), std::runtime_error);
  EXPECT_THROW(build_app_context_from("[]", EmbeddedAssets()), std::runtime_error);
  std::string wrong_version(app_config_source());
  // The 7 characters replaced are the version with its quotes. The result is still valid JSON, so
  // the throw comes from the two-part version "0.1".
  wrong_version.replace(wrong_version.find("\"0.1.4\""), 7, "\"0.1\"");
  EXPECT_THROW(build_app_context_from(wrong_version, EmbeddedAssets()), std::runtime_error);
}

TEST(SemanticVersion, Parsing) {
  EXPECT_EQ(parse_semantic_version("0.1.4").value(), (SemanticVersion{0, 1, 4}));
  EXPECT_EQ(parse_semantic_version("10.20.30").value(), (SemanticVersion{10, 20, 30}));
  // Exactly three numbers are needed, with no sign, leading zero, empty part or trailing space.
  for (std::string_view bad : {"", "1", "1.2", "1.2.3.4", "01.2.3", "1.2.x", "1..3", "-1.2.3", "1.2.3 "}) {
    EXPECT_FALSE(parse_semantic_version(bad).ok()) << bad;
  }
}

}  // namespace
}  // namespace zelo::config

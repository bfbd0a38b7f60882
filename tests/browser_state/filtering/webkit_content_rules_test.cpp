// WebKit's own content-rule compiler is the consumer the rule text is written
// for: every rule file our compiler produces must be accepted by it.

#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "browser_state/filtering/settings_store.h"
#include "browser_state/filtering/starter_rules.h"
#include "content_rules/compiler.h"
#include "content_rules/exceptions.h"
#include "test_files.h"

namespace zelo::filtering {
namespace {

using testing_support::find_shipped_list;
using testing_support::read_file;

// Compiles `rules_json` with webkit_user_content_filter_store_save. Gives
// nothing when WebKit accepts it, else WebKit's error message.
std::optional<std::string> webkit_refusal(const std::string& rules_json) {
  char directory[] = "/tmp/zelo-webkit-rules-XXXXXX";
  if (g_mkdtemp(directory) == nullptr) return "could not create a store directory";
  // WebKit answers on the main run loop, which is the default main context.
  GMainContext* context = g_main_context_default();
  WebKitUserContentFilterStore* store = webkit_user_content_filter_store_new(directory);
  struct Outcome {
    bool done = false;
    std::optional<std::string> error;
  } outcome;
  GBytes* source = g_bytes_new(rules_json.data(), rules_json.size());
  webkit_user_content_filter_store_save(
      store, "rules", source, nullptr,
      [](GObject* object, GAsyncResult* result, gpointer data) {
        auto* outcome = static_cast<Outcome*>(data);
        GError* error = nullptr;
        WebKitUserContentFilter* filter = webkit_user_content_filter_store_save_finish(
            WEBKIT_USER_CONTENT_FILTER_STORE(object), result, &error);
        if (filter != nullptr) {
          webkit_user_content_filter_unref(filter);
        } else {
          outcome->error = error != nullptr ? error->message : "unknown error";
          g_clear_error(&error);
        }
        outcome->done = true;
      },
      &outcome);
  while (!outcome.done) g_main_context_iteration(context, TRUE);
  g_bytes_unref(source);
  g_object_unref(store);
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  return outcome.error;
}

TEST(WebKitAcceptsOurRules, TheBuiltInStarterRules) {
  const Result<FilterSettings> settings = default_filter_settings();
  ASSERT_TRUE(settings.ok()) << settings.message();
  EXPECT_EQ(webkit_refusal(settings->compiled_rules), std::nullopt);
}

TEST(WebKitAcceptsOurRules, EveryKindOfRuleTheCompilerWrites) {
  const Result<content_rules::CompiledFilterList> compiled = content_rules::compile_filter_list(
      "||a.io^\n||b-c.d.io^$third-party\n||e.io^$~third-party\n||f.io^$document\n"
      "||g.io^$image,media,font,script,stylesheet,xmlhttprequest,other\n"
      "||h.io^$subdocument,script\n||i.io^$subdocument,script,third-party\n"
      "@@||j.io^\n@@||k.io^$document,~third-party\n||xn--bcher-kva.de^\n");
  ASSERT_TRUE(compiled.ok());
  EXPECT_EQ(compiled->rejected_rules.size(), 0u);
  EXPECT_EQ(webkit_refusal(compiled->rules_json), std::nullopt);
}

// WebKit takes several seconds for a list of this size, so the shipped
// EasyPrivacy list is only compiled by our own compiler's tests.
std::string shipped_easylist() {
  const std::filesystem::path path = find_shipped_list("easylist.txt");
  return path.empty() ? std::string() : read_file(path);
}

TEST(WebKitAcceptsOurRules, TheShippedEasyList) {
  const std::string text = shipped_easylist();
  if (text.empty()) GTEST_SKIP() << "easylist.txt not found: install webext-ublock-origin-firefox";
  const Result<content_rules::CompiledFilterList> compiled =
      content_rules::compile_filter_rules(text, {});
  ASSERT_TRUE(compiled.ok()) << compiled.message();
  EXPECT_EQ(webkit_refusal(compiled->rules_json), std::nullopt);
}

TEST(WebKitAcceptsOurRules, TheShippedEasyListWithSiteExceptions) {
  const std::string text = shipped_easylist();
  if (text.empty()) GTEST_SKIP() << "easylist.txt not found: install webext-ublock-origin-firefox";
  const Result<content_rules::CompiledFilterList> merged =
      content_rules::compile_filter_rules(text, {"news.example", "localhost"});
  ASSERT_TRUE(merged.ok()) << merged.message();
  EXPECT_EQ(webkit_refusal(merged->rules_json), std::nullopt);
}

TEST(WebKitAcceptsOurRules, StarterRulesMergedWithSiteExceptions) {
  const Result<content_rules::CompiledFilterList> merged =
      content_rules::compile_filter_rules(kStarterRules, {"example.com", "a.b.example.org"});
  ASSERT_TRUE(merged.ok()) << merged.message();
  EXPECT_EQ(webkit_refusal(merged->rules_json), std::nullopt);
}

// A list with no rule compiles to "[]", which WebKit refuses as an empty
// rule list. The settings keep it as it is (it is a valid, empty rule text);
// whoever hands rules to WebKit must install no filter for it.
TEST(WebKitAcceptsOurRules, AnEmptyRuleListIsRefusedByWebKit) {
  const Result<content_rules::CompiledFilterList> compiled =
      content_rules::compile_filter_list("! nothing but a comment\n##.ad\n");
  ASSERT_TRUE(compiled.ok());
  EXPECT_EQ(compiled->rules_json, "[]");
  EXPECT_TRUE(content_rules::check_compiled_rules(compiled->rules_json).ok());
  EXPECT_NE(webkit_refusal(compiled->rules_json), std::nullopt);
}

}  // namespace
}  // namespace zelo::filtering

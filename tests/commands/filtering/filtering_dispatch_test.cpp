// The filtering commands as the UI calls them: through the shell's IPC, the
// capability table and the dispatcher's argument reading.

#include <gtest/gtest.h>

#include <filesystem>

#include "browser_state/filtering/settings_store.h"
#include "browser_fixture.h"
#include "test_files.h"

namespace zelo::filtering {
namespace {

using zelo::testing::error;
using zelo::testing::ok;

class FilteringDispatch : public ::testing::Test {
 protected:
  void load() {
    const std::filesystem::path path = directory_ / "filtering.json";
    **browser_.state.filter_settings_path->lock() = path;
    Result<FilterSettings> settings = prepare_filter_settings(path);
    ASSERT_TRUE(settings.ok());
    settings->exceptions = {"a.example", "b.example"};
    **browser_.state.filter_settings->lock() = std::move(settings).value();
  }

  testing_support::TempDir directory_{"zelo-filtering-dispatch"};
  zelo::testing::BrowserFixture browser_;
};

constexpr const char* kView =
    R"({"enabled":false,"sourceUrl":"https://easylist.to/easylist/easylist.txt","updatedAt":null,)"
    R"("acceptedRules":51,"exceptions":["a.example","b.example"]})";

TEST_F(FilteringDispatch, TheUiReadsAndSwitchesOffTheSettings) {
  EXPECT_EQ(browser_.call("main", "get_filter_settings"),
            error("Filter settings are not initialized"));
  EXPECT_EQ(browser_.call("main", "set_filtering_enabled", R"({"enabled":false})"),
            error("Filter settings are not initialized"));
  load();
  EXPECT_EQ(browser_.call("main", "get_filter_settings"), ok(kView));
  EXPECT_EQ(browser_.call("main", "set_filtering_enabled", R"({"enabled":false,"other":1})"),
            ok(kView));
  EXPECT_TRUE(std::filesystem::exists(directory_ / "filtering.json"));
}

TEST_F(FilteringDispatch, ArgumentsAreReadBeforeTheCallerAndThePlatformAnswer) {
  load();
  EXPECT_EQ(browser_.call("main", "set_filtering_enabled"),
            error("invalid args `enabled` for command `set_filtering_enabled`: command "
                  "set_filtering_enabled missing required key enabled"));
  for (const char* payload : {R"({"enabled":"true"})", R"({"enabled":1})", R"({"enabled":null})"}) {
    const auto outcome = browser_.call("main", "set_filtering_enabled", payload);
    EXPECT_FALSE(outcome.ok) << payload;
    EXPECT_TRUE(outcome.body.starts_with(
        "invalid args `enabled` for command `set_filtering_enabled`: invalid type: "))
        << outcome.body;
  }
  EXPECT_EQ(browser_.call("main", "set_filter_site_exception", R"({"domain":"A.COM."})"),
            error("invalid args `enabled` for command `set_filter_site_exception`: command "
                  "set_filter_site_exception missing required key enabled"));
  EXPECT_EQ(browser_.call("main", "set_filter_site_exception", R"({"enabled":true})"),
            error("invalid args `domain` for command `set_filter_site_exception`: command "
                  "set_filter_site_exception missing required key domain"));

  const char* mac_only = "Content filtering is currently available on macOS only";
  EXPECT_EQ(browser_.call("main", "set_filtering_enabled", R"({"enabled":true})"), error(mac_only));
  for (const char* domain : {"", "A.COM.", "not a domain"}) {
    EXPECT_EQ(browser_.call("main", "set_filter_site_exception",
                            std::string(R"({"domain":")") + domain + R"(","enabled":true})"),
              error(mac_only));
  }
  EXPECT_EQ(browser_.call("main", "update_filter_list"), error(mac_only));
  EXPECT_EQ(browser_.call("main", "get_filter_settings"), ok(kView));
}

}  // namespace
}  // namespace zelo::filtering

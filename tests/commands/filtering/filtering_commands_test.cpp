#include "commands/filtering/filtering_commands.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "test_files.h"

namespace zelo::filtering {
namespace {

namespace fs = std::filesystem;

using commands::set_filter_site_exception;
using commands::set_filtering_enabled;
using commands::update_filter_list;

class FilteringCommands : public testing::Test {
 protected:
  void SetUp() override { path_ = directory_ / "filtering.json"; }

  // Settings as start-up leaves them, filtering switched on by an earlier
  // version of the file.
  void load() {
    **path_slot_.lock() = path_;
    Result<FilterSettings> settings = prepare_filter_settings(path_);
    ASSERT_TRUE(settings.ok());
    settings->enabled = true;
    settings->exceptions = {"a.example"};
    settings->updated_at = 5;
    loaded_ = *settings;
    **settings_slot_.lock() = std::move(settings).value();
  }

  std::string file() const { return testing_support::read_file(path_); }

  testing_support::TempDir directory_{"zelo-filtering-commands"};
  fs::path path_;
  FilterSettingsSlot settings_slot_;
  FilterSettingsPathSlot path_slot_;
  FilterSettings loaded_;
};

TEST_F(FilteringCommands, SwitchingOffStoresTheSettingsWithEnabledFalse) {
  load();
  for (int round = 0; round < 2; ++round) {  // already off: written again all the same
    fs::remove(path_);
    const Result<FilterSettingsView> view =
        set_filtering_enabled("browser-window-4", false, settings_slot_, path_slot_);
    ASSERT_TRUE(view.ok()) << view.message();
    FilterSettings expected = loaded_;
    expected.enabled = false;
    EXPECT_EQ(*view, view_of(expected));
    EXPECT_EQ(***settings_slot_.lock(), expected);
    EXPECT_EQ(*load_filter_settings(path_), expected);
  }
}

TEST_F(FilteringCommands, EverythingElseIsAnsweredAsOnThisPlatform) {
  load();
  const std::string before = file();
  EXPECT_EQ(set_filtering_enabled("main", true, settings_slot_, path_slot_).message(),
            "Content filtering is currently available on macOS only");
  for (const char* label : {"main", "browser-window-"}) {
    EXPECT_EQ(set_filter_site_exception(label).message(),
              "Content filtering is currently available on macOS only");
    EXPECT_EQ(update_filter_list(label).message(),
              "Content filtering is currently available on macOS only");
  }
  EXPECT_EQ(file(), before);
  EXPECT_EQ(***settings_slot_.lock(), loaded_);
}

TEST_F(FilteringCommands, CallersOtherThanTheTrustedUiAreRefusedFirst) {
  for (const char* label : {"page-tab-3", "browser-window", "Main", "address-suggestions-main"}) {
    for (const bool enabled : {true, false}) {
      EXPECT_EQ(set_filtering_enabled(label, enabled, settings_slot_, path_slot_).message(),
                "Filter settings are only available to the trusted browser UI");
    }
    EXPECT_EQ(set_filter_site_exception(label).message(),
              "Filter settings are only available to the trusted browser UI");
    EXPECT_EQ(update_filter_list(label).message(),
              "Filter updates are only available to the trusted browser UI");
  }
}

TEST_F(FilteringCommands, SwitchingOffNeedsLoadedSettings) {
  EXPECT_EQ(set_filtering_enabled("main", false, settings_slot_, path_slot_).message(),
            "Filter settings are not initialized");
  // Switching on is refused before any lock is looked at.
  try {
    auto held = settings_slot_.lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(set_filtering_enabled("main", true, settings_slot_, path_slot_).message(),
            "Content filtering is currently available on macOS only");
  EXPECT_EQ(set_filtering_enabled("main", false, settings_slot_, path_slot_).message(),
            "Filter settings are unavailable");
  EXPECT_FALSE(fs::exists(path_));
}

}  // namespace
}  // namespace zelo::filtering

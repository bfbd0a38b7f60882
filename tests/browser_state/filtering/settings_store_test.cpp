/*
 * Follows the filter settings through their three places: the defaults compiled from the starter
 * rules, the JSON file, and the in-memory slot that the UI command reads. Loading answers an
 * unusable file with the defaults and leaves its bytes alone; storing first keeps such a file
 * under another name, then replaces it. A store needs the path slot filled beforehand and changes
 * the settings slot only if the file could be written. The last test covers which webview labels
 * may read the slot and what a failed lock holder leads to.
 */
#include "browser_state/filtering/settings_store.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "browser_state/filtering/starter_rules.h"
#include "commands/filtering/filtering_commands.h"
#include "json/value.h"
#include "records/filter_settings_json.h"
#include "test_files.h"

namespace zelo::filtering {
namespace {

namespace fs = std::filesystem;
using commands::get_filter_settings;
using testing_support::read_file;

// Binary mode keeps the bytes exact, which the comparisons with read_file() rely on, and an
// embedded NUL is written too because the view carries its length. The parent directory has to
// exist already.
void write_file(const fs::path& path, std::string_view text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A failure is recorded with EXPECT and an empty value returned, since ASSERT cannot be used in a
// function that returns something.
FilterSettings defaults() {
  Result<FilterSettings> settings = default_filter_settings();
  EXPECT_TRUE(settings.ok());
  return settings.ok() ? std::move(settings).value() : FilterSettings{};
}

// A filtering.json as a person might have left it: `fields` replaces the
// members after "enabled".
std::string settings_file(std::string_view version, std::string_view exceptions,
                          std::string_view compiled = R"("[]")", std::string_view extra = "") {
  // The arguments are spliced in as raw JSON, so the default for `compiled` is a JSON string whose
  // text is []. `extra` follows directly and must bring its own leading comma; passing a second
  // "acceptedRules" there produces a duplicate member.
  return std::string("{\"version\": ") + std::string(version) +
         ", \"enabled\": true, \"exceptions\": " + std::string(exceptions) +
         R"(, "sourceUrl": "https://lists.example/list.txt", "updatedAt": 1700000000,)"
         R"( "acceptedRules": 7, "rawRules": "||a.io^", "compiledRules": )" +
         std::string(compiled) + std::string(extra) + "}";
}

class FilterStore : public testing::Test {
 protected:
  // The "data" directory does not exist yet, so a save has to create it. Tests that start from an
  // existing file call place(), which makes the directory first.
  void SetUp() override { path_ = directory_ / "data" / "filtering.json"; }

  void place(std::string_view text) {
    fs::create_directories(path_.parent_path());
    write_file(path_, text);
  }

  testing_support::TempDir directory_{"zelo-filtering"};
  fs::path path_;
};

TEST(DefaultFilterSettings, CompileTheStarterRules) {
  // The exact figures in this test pin the built-in list, so an edit to the starter rules has to
  // be matched here.
  ASSERT_EQ(kStarterRules.size(), 1064u);
  const FilterSettings settings = defaults();
  EXPECT_EQ(settings.version, 1u);
  EXPECT_FALSE(settings.enabled);
  EXPECT_TRUE(settings.exceptions.empty());
  EXPECT_EQ(settings.source_url.size(), 41u);
  EXPECT_TRUE(settings.source_url.starts_with("https://"));
  EXPECT_EQ(settings.updated_at, std::nullopt);
  EXPECT_EQ(settings.accepted_rules, 51u);
  EXPECT_EQ(settings.raw_rules, kStarterRules);
  const Result<json::Value> rules = json::parse_value(settings.compiled_rules);
  ASSERT_TRUE(rules.ok());
  // One entry more than the 51 accepted rules: the accepted count is not the length of the
  // compiled array.
  ASSERT_EQ(rules->as_array().size(), 52u);
  EXPECT_NE(settings.compiled_rules.find(
                R"("resource-type":["script"],"load-type":["third-party"])"),
            std::string::npos);
}

TEST_F(FilterStore, FirstStartWritesTheBuiltInSettings) {
  const Result<FilterSettings> settings = prepare_filter_settings(path_);
  ASSERT_TRUE(settings.ok()) << settings.message();
  EXPECT_EQ(*settings, defaults());
  const std::string text = read_file(path_);
  // Compared as text, so member order and the two-space indent are pinned as well as the values.
  EXPECT_TRUE(text.starts_with("{\n  \"version\": 1,\n  \"enabled\": false,\n  \"exceptions\": [],\n"))
      << text.substr(0, 80);
  EXPECT_NE(text.find("\n  \"updatedAt\": null,\n"), std::string::npos);
  EXPECT_TRUE(text.ends_with("\n}"));
  EXPECT_FALSE(fs::exists(directory_ / "data" / "filtering.json.tmp"));
  // A second start reads what the first one wrote.
  EXPECT_EQ(*load_filter_settings(path_), defaults());
}

TEST_F(FilterStore, UnusableFilesGiveTheBuiltInSettingsAndStayUnchanged) {
  std::string too_many = "[";
  // Both ends of the loop are included, so the array gets 50,001 elements.
  for (int i = 0; i <= 50'000; ++i) too_many += i == 0 ? "0" : ",0";
  too_many += "]";
  // Each text can be read from disk but not used as settings. Two of them combine the refused
  // domain a_b.io with another fault; a bad domain alone is merely dropped, but here the whole
  // file still falls back. The explicit length 15 keeps the NUL and the brace after it, where a
  // plain literal would end after 13 characters.
  const std::string cases[] = {
      "",
      "nonsense",
      "\xEF\xBB\xBF" + settings_file("1", "[]"),
      settings_file("2", "[]"),
      settings_file("1.0", "[]"),
      settings_file("-1", "[]"),
      settings_file("1", "[]", R"("[]")", R"(, "acceptedRules": 3)"),
      settings_file("1", "[]", R"("{}")"),
      settings_file("1", "[]", R"("[1,")"),
      settings_file("1", "[]", "\"" + too_many + "\""),
      settings_file("1", "[]", "null"),
      settings_file("1", "[1]"),
      settings_file("1", "[]") + "x",
      settings_file("2", R"(["a_b.io"])"),
      settings_file("1", R"(["a_b.io"])", R"("{}")"),
      std::string("{\"version\": 1\0}", 15),
      "[" + std::string(100'000, '[') + "]",
  };
  for (const std::string& text : cases) {
    place(text);
    const Result<FilterSettings> settings = load_filter_settings(path_);
    ASSERT_TRUE(settings.ok()) << text.substr(0, 200);
    // The message shows at most 200 bytes because some cases are very long.
    EXPECT_EQ(*settings, defaults()) << text.substr(0, 200);
    EXPECT_EQ(read_file(path_), text);
  }
}

TEST_F(FilterStore, ReadsAUsableFileWithItsExceptionsNormalised) {
  // An unknown member and whitespace after the closing brace are both tolerated, while the stray
  // "x" in the previous test is not.
  const std::string text =
      settings_file("1", R"([" B.example.. ", "a.example", "b.example", "A.EXAMPLE."])",
                    R"("[{\"action\":{\"type\":\"block\"},\"trigger\":{\"url-filter\":\"x\"}}]")",
                    R"(, "unknown": {"nested": [1, 2]})") +
      " \r\n\t";
  place(text);
  const Result<FilterSettings> settings = load_filter_settings(path_);
  ASSERT_TRUE(settings.ok()) << settings.message();
  EXPECT_TRUE(settings->enabled);
  // " B.example.. " loses its spaces and dots and becomes b.example, "A.EXAMPLE." becomes
  // a.example, and the four entries end up as two in sorted order.
  EXPECT_EQ(settings->exceptions, (std::vector<std::string>{"a.example", "b.example"}));
  EXPECT_EQ(settings->source_url, "https://lists.example/list.txt");
  EXPECT_EQ(settings->updated_at, 1'700'000'000u);
  EXPECT_EQ(settings->accepted_rules, 7u);
  EXPECT_EQ(settings->raw_rules, "||a.io^");
  // The normalised list exists only in memory; loading does not rewrite the file.
  EXPECT_EQ(read_file(path_), text);
}

TEST_F(FilterStore, AStoredExceptionThatIsNoLongerADomainIsDroppedWithAMessage) {
  place(settings_file("1", R"(["ok.example", "bad_name.example", "line\nbreak"])"));
  testing::internal::CaptureStderr();
  const Result<FilterSettings> settings = load_filter_settings(path_);
  // Fetched before the first ASSERT, because an early return would leave stderr captured for the
  // tests that follow.
  const std::string messages = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(settings.ok()) << settings.message();
  EXPECT_EQ(settings->exceptions, std::vector<std::string>{"ok.example"});
  // The line break inside the stored name is printed as \x0a, so a stored value cannot split a
  // message over two lines.
  EXPECT_EQ(messages,
            "dropping stored filter site exception \"bad_name.example\": Enter a valid ASCII site "
            "domain\n"
            "dropping stored filter site exception \"line\\x0abreak\": Enter a valid ASCII site "
            "domain\n");
}

TEST_F(FilterStore, AFileWithoutUpdatedAtLoadsAndTheNextSaveWritesNull) {
  place(R"({"version":1,"enabled":false,"exceptions":[],"sourceUrl":"u","acceptedRules":0,)"
        R"("rawRules":"","compiledRules":"[]","extra":true})");
  const Result<FilterSettings> settings = load_filter_settings(path_);
  ASSERT_TRUE(settings.ok());
  EXPECT_EQ(settings->updated_at, std::nullopt);
  ASSERT_TRUE(save_filter_settings(path_, *settings).ok());
  const std::string text = read_file(path_);
  EXPECT_NE(text.find("\"updatedAt\": null"), std::string::npos);
  // Unknown members are ignored on load and therefore do not survive a save.
  EXPECT_EQ(text.find("extra"), std::string::npos);
  EXPECT_FALSE(fs::exists(path_.string() + ".unreadable"));
}

TEST_F(FilterStore, AnUnreadableFileIsKeptAsideBeforeItIsReplaced) {
  place("{ hand-edited nonsense");
  FilterSettingsSlot settings_slot;
  FilterSettingsPathSlot path_slot;
  **path_slot.lock() = path_;
  const Result<FilterSettings> loaded = prepare_filter_settings(path_);
  ASSERT_TRUE(loaded.ok());
  EXPECT_EQ(read_file(path_), "{ hand-edited nonsense");  // start-up does not write

  // The first store is the moment the user's broken file would be lost, since start-up has only
  // put the defaults in its place in memory.
  ASSERT_TRUE(store_filter_settings(settings_slot, path_slot, *loaded).ok());
  EXPECT_EQ(read_file(path_.string() + ".unreadable"), "{ hand-edited nonsense");
  EXPECT_EQ(*load_filter_settings(path_), *loaded);

  // A good file is simply replaced; a second broken one does not overwrite
  // the first copy.
  ASSERT_TRUE(store_filter_settings(settings_slot, path_slot, *loaded).ok());
  EXPECT_FALSE(fs::exists(path_.string() + ".2.unreadable"));
  write_file(path_, settings_file("7", "[]"));
  ASSERT_TRUE(store_filter_settings(settings_slot, path_slot, *loaded).ok());
  EXPECT_EQ(read_file(path_.string() + ".unreadable"), "{ hand-edited nonsense");
  EXPECT_EQ(read_file(path_.string() + ".2.unreadable"), settings_file("7", "[]"));
}

TEST_F(FilterStore, SaveFailuresAreReportedAndLeaveMemoryAlone) {
  // The root directory has no parent in which the file could be placed.
  EXPECT_EQ(save_filter_settings("/", defaults()).message(), "Filter settings path has no parent");

  FilterSettingsSlot settings_slot;
  FilterSettingsPathSlot path_slot;
  // The path slot is still empty, so the store is refused before there is a file to write.
  EXPECT_EQ(store_filter_settings(settings_slot, path_slot, defaults()).message(),
            "Filter settings path is unavailable");

  // The data directory cannot be created: a file stands where it should be.
  write_file(directory_ / "data", "a file");
  **path_slot.lock() = path_;
  // The old settings differ from the ones being stored in `enabled`, so the last check can tell
  // whether memory was touched.
  FilterSettings old = defaults();
  old.enabled = true;
  **settings_slot.lock() = old;
  const Result<FilterSettingsView> stored = store_filter_settings(settings_slot, path_slot, defaults());
  ASSERT_FALSE(stored.ok());
  EXPECT_EQ(stored.message(), "Not a directory (os error 20)");
  EXPECT_EQ(get_filter_settings("main", settings_slot)->enabled, true);
}

// Forty stores from eight threads race, and which one lands last is left open. The test requires
// that file and memory end with the same one; if the two updates were not made as one step, one
// writer could be last on disk and another last in memory.
TEST_F(FilterStore, StoreReplacesFileAndMemoryTogether) {
  FilterSettingsSlot settings_slot;
  FilterSettingsPathSlot path_slot;
  **path_slot.lock() = path_;
  std::vector<std::thread> writers;
  for (int i = 0; i < 8; ++i) {
    writers.emplace_back([&, i] {
      for (int round = 0; round < 5; ++round) {
        FilterSettings settings = defaults();
        // Different for each store, for example 304 for writer 3 in round 4, so a stale copy on
        // either side shows up.
        settings.accepted_rules = static_cast<uint64_t>(i * 100 + round);
        settings.exceptions = {"site" + std::to_string(i) + ".example"};
        ASSERT_TRUE(store_filter_settings(settings_slot, path_slot, std::move(settings)).ok());
      }
    });
  }
  for (std::thread& writer : writers) writer.join();
  const Result<FilterSettings> on_disk = load_filter_settings(path_);
  ASSERT_TRUE(on_disk.ok());
  EXPECT_EQ(*on_disk, ***settings_slot.lock());
  EXPECT_FALSE(fs::exists(directory_ / "data" / "filtering.json.tmp"));
}

TEST(GetFilterSettings, AnswersTheTrustedUiOnly) {
  FilterSettingsSlot settings_slot;
  EXPECT_EQ(get_filter_settings("main", settings_slot).message(),
            "Filter settings are not initialized");
  **settings_slot.lock() = defaults();
  // "browser-window-" passes with nothing after the hyphen, while "browser-window" below is
  // refused, so the hyphen belongs to the prefix. "main" has to match exactly, including case.
  for (const char* label : {"main", "browser-window-", "browser-window-2"}) {
    const Result<FilterSettingsView> view = get_filter_settings(label, settings_slot);
    ASSERT_TRUE(view.ok()) << label;
    EXPECT_EQ(*view, view_of(defaults()));
  }
  // The slot is filled by now, so these refusals come from the label alone.
  for (const char* label : {"page-tab-1", "Main", "browser-window", "address-suggestions-main", ""}) {
    EXPECT_EQ(get_filter_settings(label, settings_slot).message(),
              "Filter settings are only available to the trusted browser UI")
        << label;
  }
  try {
    // The exception unwinds while the lock is held, which marks the slot as failed. Later reads
    // then get an error although the settings are still stored in it.
    auto held = settings_slot.lock();
    throw std::runtime_error("a holder failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(get_filter_settings("main", settings_slot).message(),
            "Filter settings are unavailable");
}

}  // namespace
}  // namespace zelo::filtering

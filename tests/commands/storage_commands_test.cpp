// The history and bookmark commands answer the trusted UI only.

#include <gtest/gtest.h>

#include "commands/bookmarks/bookmarks_commands.h"
#include "commands/history/history_commands.h"
#include "storage_commands_fixture.h"

namespace zelo::commands {
namespace {

// A label passes when it is exactly "main" or starts with "browser-window-", even with nothing
// after the dash. The match is case-sensitive, and "main2" shows that "main" is not a prefix rule.
TEST_F(StorageCommandsTest, OnlyTheTrustedUiMayCall) {
  struct Case {
    std::string label;
    bool trusted;
  } cases[] = {
      {"main", true},           {"browser-window-", true},  {"browser-window-7", true},
      {"Main", false},          {"main2", false},           {"browser-window", false},
      {"Browser-window-1", false}, {"page-tab-1", false},   {"address-suggestions-main", false},
      {"", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(get_history(c.label, state_).ok(), c.trusted) << c.label;
    EXPECT_EQ(search_history(c.label, state_, "").ok(), c.trusted) << c.label;
    EXPECT_EQ(load_bookmarks(c.label, state_, {}).ok(), c.trusted) << c.label;
    EXPECT_EQ(save_bookmarks(c.label, state_, {}).ok(), c.trusted) << c.label;
  }
  // Each command has its own sentence, and reading and changing bookmarks are told apart, so a
  // shared caller check must still let the command choose its message.
  EXPECT_EQ(get_history("page-tab-1", state_).message(), "History is only available to the trusted browser UI");
  EXPECT_EQ(clear_history(shell_, "page-tab-1", state_).message(),
            "History can only be cleared from the trusted browser UI");
  EXPECT_EQ(clear_website_data(shell_, "page-tab-1").message(),
            "Browsing data can only be cleared from the trusted browser UI");
  EXPECT_EQ(load_bookmarks("page-tab-1", state_, {}).message(),
            "Bookmarks are only available to the trusted browser UI");
  EXPECT_EQ(save_bookmarks("page-tab-1", state_, {}).message(),
            "Bookmarks can only be changed from the trusted browser UI");
  EXPECT_EQ(export_bookmarks_html("page-tab-1", state_, (dir_ / "x.html").string()).message(),
            "Bookmarks can only be exported from the trusted browser UI");
  // No x.html exists, as the check below confirms, yet the answer is about the caller: the label
  // is checked before a missing file can be reported.
  EXPECT_EQ(import_bookmarks_html(shell_, "page-tab-1", state_, (dir_ / "x.html").string()).message(),
            "Bookmarks can only be imported from the trusted browser UI");
  EXPECT_FALSE(std::filesystem::exists(dir_ / "x.html"));
  // Refused clears and imports must not announce a change to the windows.
  EXPECT_TRUE(shell_.events().empty());
}

}  // namespace
}  // namespace zelo::commands

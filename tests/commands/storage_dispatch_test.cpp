// The history and bookmark commands as the UI calls them: through the
// shell's IPC, the capability table and the dispatcher's argument reading.

#include <gtest/gtest.h>

#include "storage_commands_fixture.h"

namespace zelo::commands {
namespace {

using zelo::testing::error;
using zelo::testing::ok;

TEST_F(StorageDispatchTest, ArgumentsAreReadBeforeTheBodyRuns) {
  EXPECT_EQ(browser_.call("main", "search_history"),
            error("invalid args `query` for command `search_history`: command search_history missing required key query"));
  EXPECT_EQ(browser_.call("main", "save_bookmarks", R"({"bookmarks":{}})").ok, false);
  EXPECT_EQ(browser_.call("main", "export_bookmarks_html", R"({"path":7})").ok, false);
  EXPECT_EQ(browser_.call("main", "get_history"), ok("[]"));
  EXPECT_EQ(browser_.call("main", "search_history", R"({"query":" "})"), ok("[]"));
  EXPECT_EQ(browser_.call("main", "clear_history"), ok("null"));
  EXPECT_EQ(browser_.call("main", "clear_browsing_data"), ok("null"));
}

}  // namespace
}  // namespace zelo::commands

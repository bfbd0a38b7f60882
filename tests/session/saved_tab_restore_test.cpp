/*
 * Checks how stored data is filtered before it becomes live tabs and history. A single saved tab
 * is first accepted or refused by id and address, with its title and zoom brought into range.
 * Lists of open and recently closed tabs then drop what is refused, and the open ones also settle
 * duplicates, the active tab and the highest tab number. The last test covers the older history
 * file, where bad content gives an empty list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "browser_state/database/legacy_history.h"
#include "database_fixture.h"
#include "session/saved_tab_restore.h"

namespace zelo::session {
namespace {

// The defaults form a tab that is accepted once the id is good, so each test spells out only the
// field it varies.
records::SessionTab saved(std::string id, std::string url = "", std::string title = "T", double zoom = 1.0) {
  return records::SessionTab{std::move(id), std::move(url), std::move(title), zoom};
}

// An id is `tab-` in lowercase followed by ASCII digits only, possibly none, and at most 32 bytes
// long: the prefix takes 4, so 28 digits pass and 29 do not. The size of the number does not
// matter here.
TEST(RestoreSessionTab, Ids) {
  struct Case {
    std::string id;
    bool accepted;
  } cases[] = {
      {"tab-", true},
      {"tab-7", true},
      {"tab-0007", true},
      {"tab-" + std::string(28, '0'), true},   // 32 bytes
      {"tab-" + std::string(29, '0'), false},  // 33 bytes
      {"tab-9007199254740992", true},          // 2^53
      {"tab-9007199254740993", true},          // above 2^53: restored, the counter stays
      {"tab-18446744073709551616", true},      // beyond 64 bits
      {"tab-" + std::string(28, '9'), true},
      {"tab", false},
      {"Tab-1", false},
      {"tab-1a", false},
      {"tab- 1", false},
      {"tab-+1", false},
      {"tab-\xD9\xA1", false},  // ARABIC-INDIC DIGIT ONE
      {"page-1", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restore_session_tab(saved(c.id)).has_value(), c.accepted) << c.id;
  }
}

TEST(RestoreSessionTab, Addresses) {
  // An empty address is accepted and kept, while one of spaces only is refused in the next line.
  EXPECT_EQ(restore_session_tab(saved("tab-1", ""))->url, "");
  EXPECT_FALSE(restore_session_tab(saved("tab-1", "   ")).has_value());
  EXPECT_FALSE(restore_session_tab(saved("tab-1", "https://user:pw@example.com/")).has_value());
  EXPECT_FALSE(restore_session_tab(saved("tab-1", "file:///etc/passwd")).has_value());
  // An accepted address comes back normalized: outer spaces cut, host in lowercase and the root
  // slash added.
  EXPECT_EQ(restore_session_tab(saved("tab-1", "  https://Example.COM  "))->url, "https://example.com/");
  EXPECT_FALSE(restore_session_tab(saved("bad id", "https://user:pw@example.com/")).has_value());
}

// A title that is empty or only whitespace, including the no-break and ideographic spaces, becomes
// `New Tab`. Spaces around real text are kept.
TEST(RestoreSessionTab, Titles) {
  // 512 characters of four bytes each, 2048 bytes in all. It must survive whole, which shows that
  // the limit of 512 counts characters and not bytes; one more `x` is cut off.
  std::string four_byte_512;
  for (int i = 0; i < 512; ++i) four_byte_512 += "\xF0\x9F\x98\x80";
  struct Case {
    std::string title;
    std::string expected;
  } cases[] = {
      {"", "New Tab"},
      {" \t\n\xC2\xA0\xE3\x80\x80", "New Tab"},
      {"  spaced  ", "  spaced  "},
      {std::string(600, 'a'), std::string(512, 'a')},
      {four_byte_512, four_byte_512},
      {four_byte_512 + "x", four_byte_512},
  };
  for (const Case& c : cases) EXPECT_EQ(restore_session_tab(saved("tab-1", "", c.title))->title, c.expected);
}

// Finite values are clamped to 0.5 through 3.0, so 3.5 gives 3.0 and -2.0 gives 0.5. NaN and both
// infinities become 1.0; an infinity is not clamped to the nearer end.
TEST(RestoreSessionTab, Zoom) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    double zoom;
    double expected;
  } cases[] = {
      {std::nan(""), 1.0}, {inf, 1.0},  {-inf, 1.0}, {0.0, 0.5},  {-0.0, 0.5},
      {std::numeric_limits<double>::denorm_min(), 0.5},  {-2.0, 0.5}, {0.5, 0.5},
      {3.0, 3.0},          {3.5, 3.0},  {1.25, 1.25},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(restore_session_tab(saved("tab-1", "", "T", c.zoom))->zoom, c.expected) << c.zoom;
  }
}

// The limit of 20 applies to accepted tabs, taken from the front of the list, and not to the
// entries looked at.
TEST(RestoreRecentlyClosed, KeepsTheFirstTwentyAccepted) {
  std::vector<records::SessionTab> list;
  for (int i = 1; i <= 25; ++i) list.push_back(saved("tab-" + std::to_string(i)));
  auto kept = restore_recently_closed(list);
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.front().id, "tab-1");
  EXPECT_EQ(kept.back().id, "tab-20");

  // Indexes 2, 5 and 9 are tab-3, tab-6 and tab-10. That leaves 17 of the first 20, so tab-21 to
  // tab-23 fill up the places.
  for (int i : {2, 5, 9}) list[static_cast<std::size_t>(i)].id = "refused";
  kept = restore_recently_closed(list);
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.back().id, "tab-23");
}

TEST(RestoreOpenTabs, DuplicatesActiveTabAndCounter) {
  records::PersistedSession session;
  // Three of the five remain: the first tab-3, tab-12 and the one without digits. The second tab-3
  // loses to the first, whose address is checked below.
  session.tabs = {saved("tab-3", "https://a.example/"), saved("tab-3", "https://dup.example/"),
                  saved("bad", "https://b.example/"), saved("tab-12"), saved("tab-")};
  session.active_tab_id = "tab-12";
  auto restored = restore_open_tabs(session);
  ASSERT_EQ(restored.tabs.size(), 3u);
  EXPECT_EQ(restored.tabs[0].address, "https://a.example/");
  // The empty address that restore_session_tab keeps is turned into `about:blank` at this step.
  EXPECT_EQ(restored.tabs[1].address, "about:blank");
  EXPECT_FALSE(restored.tabs[0].active);
  EXPECT_TRUE(restored.tabs[1].active);
  EXPECT_EQ(restored.highest_tab_number, 12u);

  // No restored tab has this id, so the first one becomes active instead.
  session.active_tab_id = "tab-99";
  restored = restore_open_tabs(session);
  EXPECT_TRUE(restored.tabs[0].active);
  EXPECT_FALSE(restored.tabs[1].active);

  EXPECT_TRUE(restore_open_tabs(records::PersistedSession{}).tabs.empty());
}

TEST(RestoreOpenTabs, NumbersAbove2To53ComeBackButLeaveTheCounterAlone) {
  records::PersistedSession session;
  // The first number is 2^53 + 1 and the last does not fit in 64 bits. Both tabs return, but only
  // 5 counts towards the highest number.
  session.tabs = {saved("tab-9007199254740993"), saved("tab-5"), saved("tab-18446744073709551616")};
  auto restored = restore_open_tabs(session);
  ASSERT_EQ(restored.tabs.size(), 3u);
  EXPECT_EQ(restored.highest_tab_number, 5u);
  session.tabs = {saved("tab-99999999999999999999999999")};
  restored = restore_open_tabs(session);
  ASSERT_EQ(restored.tabs.size(), 1u);
  // With no usable number the result is absent, which is different from a highest number of 0.
  EXPECT_EQ(restored.highest_tab_number, std::nullopt);
}

// A missing, damaged or wrongly shaped file gives an empty list, not an error. So does version 2,
// though its content is otherwise well formed.
TEST(LoadLegacyHistory, Shapes) {
  struct Case {
    const char* name;
    std::optional<std::string> contents;  // nothing: no file
    std::size_t entries;
  } cases[] = {
      {"no file", std::nullopt, 0},
      {"version 1", R"({"version":1,"entries":[{"url":"u","title":"t","visitedAt":5},{"url":"v","title":"","visitedAt":0}]})", 2},
      {"array form", R"([1,[["u","t",5]]])", 1},
      {"unknown keys", R"({"x":null,"version":1,"entries":[{"url":"u","title":"t","visitedAt":5,"y":[]}]})", 1},
      {"empty entries", R"({"version":1,"entries":[]})", 0},
      {"version 2", R"({"version":2,"entries":[{"url":"u","title":"t","visitedAt":5}]})", 0},
      {"negative time", R"({"version":1,"entries":[{"url":"u","title":"t","visitedAt":-1}]})", 0},
      {"fractional time", R"({"version":1,"entries":[{"url":"u","title":"t","visitedAt":1.5}]})", 0},
      {"missing key", R"({"version":1,"entries":[{"url":"u","visitedAt":1}]})", 0},
      {"wrong shape", R"({"version":1,"entries":{"url":"u"}})", 0},
      {"cut in half", R"({"version":1,"entries":[{"url":"u","tit)", 0},
      {"not UTF-8", "{\"version\":1,\"entries\":[{\"url\":\"\xFF\",\"title\":\"t\",\"visitedAt\":1}]}", 0},
  };
  for (const Case& c : cases) {
    // A fresh folder for each case, so that `no file` really has none and no case sees the content
    // of another.
    testing_support::TempDir dir;
    auto path = dir / "history.json";
    if (c.contents) testing_support::write_file(path, *c.contents);
    auto entries = database::load_legacy_history(path);
    EXPECT_EQ(entries.size(), c.entries) << c.name;
    if (c.contents) {
      // Compares the bytes after loading, for good and bad content alike.
      EXPECT_EQ(testing_support::read_file(path), *c.contents) << "the file is never changed";
    }
  }
  testing_support::TempDir dir;
  testing_support::write_file(dir / "history.json",
                              R"({"version":1,"entries":[{"url":"u","title":"t","visitedAt":5}]})");
  auto entries = database::load_legacy_history(dir / "history.json");
  ASSERT_EQ(entries.size(), 1u);
  // The old format has neither id nor favicon, so the id stays empty and the favicon absent.
  EXPECT_EQ(entries[0].id, "");
  EXPECT_EQ(entries[0].url, "u");
  EXPECT_EQ(entries[0].visited_at, 5u);
  EXPECT_EQ(entries[0].favicon, std::nullopt);
}

}  // namespace
}  // namespace zelo::session

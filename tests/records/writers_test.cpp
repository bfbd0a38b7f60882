// The JSON forms the system writes for its own records.

#include <gtest/gtest.h>

#include "records/bookmark_json.h"
#include "records/browser_tab_json.h"
#include "records/download_json.h"
#include "records/filter_settings_json.h"
#include "records/history_json.h"
#include "records/launch_request_json.h"
#include "records/page_payloads_json.h"
#include "records/session_json.h"
#include "records/tab_split_json.h"

namespace zelo::records {
namespace {

// A tab built to show up mistakes in writing. Its title needs three kinds of escape, and its
// history holds an address that must not reach the output. Loading, private and zoom keep their
// defaults, which the expected texts also check.
BrowserTab sample_tab() {
  BrowserTab tab;
  tab.id = "tab-1";
  tab.window_label = "main";
  tab.url = "";
  tab.title = "A \"q\"\n\x1f";
  tab.history = {"https://hidden.example/"};
  tab.history_index = 0;
  tab.can_go_forward = true;
  tab.active = true;
  return tab;
}

// The snapshot has no spaces or line breaks and tells about the history only through `canGoBack`
// and `canGoForward`. A whole zoom keeps its fraction, `1.0` rather than `1`.
TEST(RecordWritersTest, TabsSnapshotIsCompactWithoutTheBackForwardList) {
  TabsSnapshot snapshot{{sample_tab()}, "tab-1"};
  EXPECT_EQ(serialize_tabs_snapshot(snapshot),
            R"({"tabs":[{"id":"tab-1","windowLabel":"main","url":"","title":"A \"q\"\n\u001f","loading":false,)"
            R"("canGoBack":false,"canGoForward":true,"active":true,"private":false,"zoom":1.0}],"activeTabId":"tab-1"})");
}

TEST(RecordWritersTest, TabZoomAndTitlesAndNoActiveTab) {
  BrowserTab tab = sample_tab();
  // In binary floating point this sum is not 1.2 but 1.2000000000000002. The writer must give
  // enough digits to read the same double back, without rounding it for looks.
  tab.zoom = 1.0 + 0.1 + 0.1;
  tab.title = "\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD\xCE\xB1";
  tab.is_private = true;
  std::string text;
  // The writer puts its output into `text`, which therefore has to be declared first and outlive
  // it.
  json::Writer out(text);
  write_browser_tab_json(out, tab);
  // An ordinary literal is used here because a raw one would take `\xCE` as four characters
  // instead of one byte.
  EXPECT_EQ(text,
            "{\"id\":\"tab-1\",\"windowLabel\":\"main\",\"url\":\"\",\"title\":\"\xCE\x91\xCE\xB8\xCE\xAE\xCE\xBD"
            "\xCE\xB1\",\"loading\":false,\"canGoBack\":false,\"canGoForward\":true,\"active\":true,\"private\":true,"
            "\"zoom\":1.2000000000000002}");
  // With no tabs both keys are still written, and no active tab is an empty string rather than
  // null.
  EXPECT_EQ(serialize_tabs_snapshot(TabsSnapshot{}), R"({"tabs":[],"activeTabId":""})");
}

// The stored session is indented by two spaces, unlike the compact snapshot. Empty lists stay on
// one line as `[]`, and the version is 1 without being set.
TEST(RecordWritersTest, EmptySessionIsSixLinesWithoutFinalLineBreak) {
  PersistedSession session;
  EXPECT_EQ(write_persisted_session_json(session),
            "{\n"
            "  \"version\": 1,\n"
            "  \"tabs\": [],\n"
            "  \"activeTabId\": \"\",\n"
            "  \"recentlyClosed\": []\n"
            "}");
}

// Checks the full layout with one tab in each list, then reads the text back, so the writer and
// read_persisted_session cannot drift apart unnoticed.
TEST(RecordWritersTest, SessionWithOpenAndClosedTabs) {
  PersistedSession session;
  session.tabs = {SessionTab{"tab-1", "https://a.example/", "A", 1.0 + 0.1 + 0.1}};
  session.active_tab_id = "tab-1";
  session.recently_closed = {SessionTab{"tab-2", "", "", 1.0}};
  const std::string expected =
      "{\n"
      "  \"version\": 1,\n"
      "  \"tabs\": [\n"
      "    {\n"
      "      \"id\": \"tab-1\",\n"
      "      \"url\": \"https://a.example/\",\n"
      "      \"title\": \"A\",\n"
      "      \"zoom\": 1.2000000000000002\n"
      "    }\n"
      "  ],\n"
      "  \"activeTabId\": \"tab-1\",\n"
      "  \"recentlyClosed\": [\n"
      "    {\n"
      "      \"id\": \"tab-2\",\n"
      "      \"url\": \"\",\n"
      "      \"title\": \"\",\n"
      "      \"zoom\": 1.0\n"
      "    }\n"
      "  ]\n"
      "}";
  std::string text = write_persisted_session_json(session);
  EXPECT_EQ(text, expected);
  // What is written reads back as the same record.
  Result<PersistedSession> read = read_persisted_session(text);
  ASSERT_TRUE(read.ok()) << read.message();
  // Compares the zoom exactly as well, which holds only because 1.2000000000000002 was written
  // with all its digits.
  EXPECT_EQ(read.value(), session);
}

// The stored file and the view differ on purpose. The file is indented and carries the version and
// both rule texts, while the view is compact, leaves those out and puts the exceptions last.
TEST(RecordWritersTest, FilterSettingsFileAndView) {
  FilterSettings settings;
  settings.enabled = false;
  settings.exceptions = {"a.com"};
  settings.source_url = "s";
  settings.accepted_rules = 3;
  settings.raw_rules = "a\nb";
  // The compiled rules are themselves JSON but are stored as a string, so their quotes come out
  // escaped instead of becoming a nested array.
  settings.compiled_rules = R"([{"x":1}])";
  std::string text = write_filter_settings_json(settings);
  // The time was never set and is written as null, not left out. A record in array form needs that
  // place filled too.
  EXPECT_EQ(text,
            "{\n"
            "  \"version\": 1,\n"
            "  \"enabled\": false,\n"
            "  \"exceptions\": [\n"
            "    \"a.com\"\n"
            "  ],\n"
            "  \"sourceUrl\": \"s\",\n"
            "  \"updatedAt\": null,\n"
            "  \"acceptedRules\": 3,\n"
            "  \"rawRules\": \"a\\nb\",\n"
            "  \"compiledRules\": \"[{\\\"x\\\":1}]\"\n"
            "}");
  Result<FilterSettings> read = read_filter_settings(text);
  ASSERT_TRUE(read.ok()) << read.message();
  EXPECT_EQ(read.value(), settings);

  // Values go by position: enabled, source, time, accepted rules, exceptions. The time is absent
  // first and set below, to see both null and a plain number.
  FilterSettingsView view{true, "https://list.example/", std::nullopt, 7, {"a.com", "b.org"}};
  EXPECT_EQ(write_filter_settings_view_json(view),
            R"({"enabled":true,"sourceUrl":"https://list.example/","updatedAt":null,"acceptedRules":7,)"
            R"("exceptions":["a.com","b.org"]})");
  view.updated_at = 1700000000;
  view.exceptions.clear();
  EXPECT_EQ(write_filter_settings_view_json(view),
            R"({"enabled":true,"sourceUrl":"https://list.example/","updatedAt":1700000000,"acceptedRules":7,)"
            R"("exceptions":[]})");
}

// An absent description or favicon drops its key, but a folder always has `children`, even when
// empty. `type` comes first and tells folders from bookmarks in a mixed list.
TEST(RecordWritersTest, BookmarksLeaveOutAbsentTextsAndKeepEmptyChildren) {
  std::vector<BookmarkNode> nodes = {
      BookmarkFolder{"f", "F", {}},
      Bookmark{"1", "t", "u", std::nullopt, std::nullopt},
      Bookmark{"2", "t", "u", "d", "data:,"},
  };
  EXPECT_EQ(serialize_bookmark_nodes(nodes),
            R"([{"type":"folder","id":"f","title":"F","children":[]},{"type":"bookmark","id":"1","title":"t","url":"u"},)"
            R"({"type":"bookmark","id":"2","title":"t","url":"u","description":"d","favicon":"data:,"}])");
  // The two `{}` at the end of the inner bookmark are absent values, not empty strings, so neither
  // key appears in the output.
  BookmarkFolder nested{"a", "A", {BookmarkFolder{"b", "B", {Bookmark{"c", "C", "u", {}, {}}}}}};
  EXPECT_EQ(serialize_bookmark_nodes({nested}),
            R"([{"type":"folder","id":"a","title":"A","children":[{"type":"folder","id":"b","title":"B",)"
            R"("children":[{"type":"bookmark","id":"c","title":"C","url":"u"}]}]}])");
}

// Only the favicon is dropped when absent. An empty id and a time of 0 are real values and stay in
// the output.
TEST(RecordWritersTest, HistoryEntriesLeaveOutAnAbsentFavicon) {
  std::vector<HistoryEntry> entries = {
      {"12", "https://a.example/", "A", 1700000000, std::nullopt},
      {"", "https://b.example/", "B", 0, "data:image/png;base64,AA=="},
  };
  EXPECT_EQ(serialize_history_entries(entries),
            R"([{"id":"12","url":"https://a.example/","title":"A","visitedAt":1700000000},)"
            R"({"id":"","url":"https://b.example/","title":"B","visitedAt":0,"favicon":"data:image/png;base64,AA=="}])");
}

// The orientation is written as a lowercase word and the percentage as a bare number. Both are
// tried with the same 35, so only the word may change.
TEST(RecordWritersTest, SplitsAndLaunchRequestsAndTheirAbsence) {
  TabSplit split{"tab-1", "tab-2", SplitOrientation::vertical, 35};
  EXPECT_EQ(serialize_tab_split(split),
            R"({"firstTabId":"tab-1","secondTabId":"tab-2","orientation":"vertical","firstPanePercent":35})");
  split.orientation = SplitOrientation::horizontal;
  EXPECT_EQ(serialize_tab_split(split),
            R"({"firstTabId":"tab-1","secondTabId":"tab-2","orientation":"horizontal","firstPanePercent":35})");
  // No split still has to be a valid JSON document, so the text is `null` and not an empty string.
  EXPECT_EQ(serialize_tab_split(std::nullopt), "null");
  EXPECT_EQ(serialize_launch_request(LaunchRequest{"https://a.example/", true}),
            R"({"url":"https://a.example/","private":true})");
  EXPECT_EQ(serialize_launch_request(std::nullopt), "null");
}

// Six values go in by position, and two pairs of neighbours share a type, so a swap would compile.
// Distinct texts for the permissions make it visible. The empty microphone state is written as an
// empty string.
TEST(RecordWritersTest, PagePayloadsAndFolderEntries) {
  EXPECT_EQ(write_page_security_info_json(PageSecurityInfo{"https://a.example", true, "granted", "prompt", "", false}),
            R"({"origin":"https://a.example","secureHttps":true,"location":"granted","camera":"prompt",)"
            R"("microphone":"","playingAudio":false})");
  EXPECT_EQ(serialize_tab_folder_menu_entries({{"f1", "Work"}, {"f2", "Home"}}),
            R"([{"id":"f1","title":"Work"},{"id":"f2","title":"Home"}])");
  // Browsers call their second key `name`, where the folder entries above use `title`.
  EXPECT_EQ(serialize_external_browsers({{"firefox", "Firefox"}}), R"([{"id":"firefox","name":"Firefox"}])");
}

// Downloads keep the order they are given in, and each status becomes a lowercase word. Writing
// can fail here, hence the Result: a path is a sequence of bytes that need not be valid UTF-8,
// which JSON text requires.
TEST(RecordWritersTest, DownloadsAndAPathThatIsNotUnicode) {
  std::vector<DownloadRecord> downloads = {
      {"download-2", "https://a.example/f.zip", "f.zip", "/home/u/Downloads/f (1).zip", DownloadStatus::downloading, 10},
      {"download-1", "https://a.example/g", "g", "/home/u/Downloads/g", DownloadStatus::completed, 0},
      {"download-0", "u", "h", "/h", DownloadStatus::failed, 18446744073709551615ull},
  };
  Result<std::string> text = serialize_download_records(downloads);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text.value(),
            R"([{"id":"download-2","url":"https://a.example/f.zip","filename":"f.zip",)"
            R"("path":"/home/u/Downloads/f (1).zip","status":"downloading","bytesReceived":10},)"
            R"({"id":"download-1","url":"https://a.example/g","filename":"g","path":"/home/u/Downloads/g",)"
            R"("status":"completed","bytesReceived":0},)"
            R"({"id":"download-0","url":"u","filename":"h","path":"/h","status":"failed",)"
            R"("bytesReceived":18446744073709551615}])");
  // The byte 0xFF never occurs in UTF-8. The dot after it also ends the hex escape, which would
  // otherwise swallow following letters such as `b`.
  downloads[1].path = "/home/u/Downloads/\xFF.bin";
  // One bad path among three fails the whole list; no shortened list is returned.
  Result<std::string> failed = serialize_download_records(downloads);
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.message(), "path contains invalid UTF-8 characters");
}

}  // namespace
}  // namespace zelo::records

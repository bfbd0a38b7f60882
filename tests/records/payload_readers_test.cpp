// Reading page payloads, popover anchors, suggestion rows, tab folders and
// bookmark trees.

#include <gtest/gtest.h>

#include "json/value.h"
#include "records/bookmark_json.h"
#include "records/page_payloads_json.h"

namespace zelo::records {
namespace {

// Invalid JSON in a table is recorded as a failure of the test itself and then read as a default
// value, so the remaining cases still run.
json::Value parsed(std::string_view text) {
  Result<json::Value> value = json::parse_value(text);
  EXPECT_TRUE(value.ok()) << text;
  return value ? std::move(value).value() : json::Value();
}

template <class T>
std::string outcome(const Result<T>& result) {
  // Success becomes "ok" and failure its message, so one table can hold accepted and refused
  // inputs side by side.
  return result ? "ok" : result.message();
}

struct Case {
  std::string_view text;
  std::string_view expected;
};

TEST(PayloadReadersTest, SecurityInfoFromValues) {
  // A parsed object holds its keys in byte order, so with two bad fields "camera" is reported
  // before "origin", whatever the text order. A wrong type is reported before a missing field, and
  // missing fields go in the order of the struct. Unknown keys, including "Origin" and "origin "
  // with a space, are ignored. An array is read by position; its elements are checked before its
  // length, so the bad second element wins over the length of 5.
  const Case cases[] = {
      {R"({"origin":"o","secureHttps":true,"location":"granted","camera":"","microphone":"x","playingAudio":false})",
       "ok"},
      {R"({"origin":"o","secureHttps":true,"location":"l","camera":"c","playingAudio":false})",
       "missing field `microphone`"},
      {R"({"secureHttps":true,"location":"l","camera":"c","microphone":"m"})", "missing field `origin`"},
      {"{}", "missing field `origin`"},
      {R"({"origin":"o","secureHttps":"true"})", "invalid type: string \"true\", expected a boolean"},
      {R"({"origin":"o","camera":null})", "invalid type: null, expected a string"},
      {R"({"origin":1,"camera":2})", "invalid type: integer `2`, expected a string"},
      {R"({"Origin":"o","origin ":"o","secureHttps":true,"location":"l","camera":"c","microphone":"m","playingAudio":true,"origin":"o"})",
       "ok"},
      {R"(["o",true,"l","c","m",false])", "ok"},
      {R"(["o",true,"l","c","m"])", "invalid length 5, expected struct PageSecurityInfo with 6 elements"},
      {R"(["o",true,"l","c","m",false,1])", "invalid length 7, expected fewer elements in array"},
      {R"(["o","x","l","c","m"])", "invalid type: string \"x\", expected a boolean"},
      {"null", "invalid type: null, expected struct PageSecurityInfo"},
      {"\"o\"", "invalid type: string \"o\", expected struct PageSecurityInfo"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_page_security_info_value(parsed(c.text))), c.expected) << c.text;
  Result<PageSecurityInfo> info = read_page_security_info_value(parsed(R"(["o",true,"","unknown","m",true])"));
  ASSERT_TRUE(info.ok());
  // Empty and unfamiliar strings are kept as given: these fields are checked for type, not for
  // content.
  EXPECT_EQ(info.value(), (PageSecurityInfo{"o", true, "", "unknown", "m", true}));
}

TEST(PayloadReadersTest, SecurityInfoFromTextReportsInTextOrderWithPositions) {
  // Reading straight from text meets the fields as they are written, so here "origin" fails first,
  // at column 11 where its value stands. A repeated field is an error, whereas a parsed value has
  // already merged duplicates. The repeated key ends in column 24 and the error names column 25. A
  // seventh array element is reported as trailing characters at its own column, 29, not as an
  // invalid length.
  const Case cases[] = {
      {R"({"origin":1,"camera":2})", "invalid type: integer `1`, expected a string at line 1 column 11"},
      {R"({"origin":"o" , "origin" : "p"})", "duplicate field `origin` at line 1 column 25"},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"null", "invalid type: null, expected struct PageSecurityInfo at line 1 column 4"},
      {R"(["o",true,"l","c","m",false,1])", "trailing characters at line 1 column 29"},
      {R"(["o",true,"l","c","m",false])", "ok"},
  };
  for (const Case& c : cases) EXPECT_EQ(outcome(read_page_security_info_from_text(c.text)), c.expected) << c.text;
  EXPECT_EQ(match_page_security_info_field("playingAudio"), PageSecurityInfoField::playing_audio);
  // Field names match exactly: no trimming, no case folding and no prefixes.
  EXPECT_EQ(match_page_security_info_field("origin "), std::nullopt);
  EXPECT_EQ(match_page_security_info_field("Origin"), std::nullopt);
  EXPECT_EQ(match_page_security_info_field("orig"), std::nullopt);
}

TEST(PayloadReadersTest, Anchors) {
  // Integers are widened to double, a negative width is accepted, and the unknown key "left" is
  // ignored.
  Result<SecurityPopoverAnchor> anchor =
      read_security_popover_anchor_value(parsed(R"({"x":10,"y":20,"width":-100,"height":30.5,"left":1})"));
  ASSERT_TRUE(anchor.ok());
  EXPECT_EQ(anchor.value(), (SecurityPopoverAnchor{10.0, 20.0, -100.0, 30.5}));
  // The byte order of keys shows here too: "height" is reported before "y" although it is written
  // after it. With none of the fields present, the first one of the struct is named.
  const Case cases[] = {
      {R"({"x":1,"y":2,"width":"3","height":4})", "invalid type: string \"3\", expected f64"},
      {"null", "invalid type: null, expected struct SecurityPopoverAnchor"},
      {"[1,2,3]", "invalid length 3, expected struct SecurityPopoverAnchor with 4 elements"},
      {R"({"left":1,"top":2})", "missing field `x`"},
      {R"({"y":"b","height":"a"})", "invalid type: string \"a\", expected f64"},
      {"[1,2,3,4]", "ok"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(read_security_popover_anchor_value(parsed(c.text))), c.expected) << c.text;
  }
}

TEST(PayloadReadersTest, SuggestionRows) {
  // A row may be an array in the order url, title, source or an object with its keys in any order,
  // and one list may mix both forms.
  Result<std::vector<AddressSuggestionRow>> rows =
      read_address_suggestion_rows_value(parsed(R"([["u","t","history"],{"source":"s","url":"v","title":"w"}])"));
  ASSERT_TRUE(rows.ok());
  EXPECT_EQ(rows.value(), (std::vector<AddressSuggestionRow>{{"u", "t", "history"}, {"v", "w", "s"}}));
  // A single bad row fails the whole list, even after good ones, and the message does not say
  // which row it was.
  const Case cases[] = {
      {"[]", "ok"},
      {R"([{"url":"u","title":"t","source":"s"},{"url":"u","title":"t"}])", "missing field `source`"},
      {R"(["row"])", "invalid type: string \"row\", expected struct AddressSuggestionRow"},
      {R"({"url":"u"})", "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(outcome(read_address_suggestion_rows_value(parsed(c.text))), c.expected) << c.text;
  }
}

TEST(PayloadReadersTest, TabFolderRepliesAsTextAndAsValues) {
  // The extra member "children" is skipped whatever it contains, so a full folder object can be
  // read as a menu entry. The array form has just the id and the title.
  Result<std::vector<TabFolderMenuEntry>> entries =
      read_tab_folder_menu_entries_from_text(R"([{"id":"a","title":"b","children":[1]},["c","d"]])");
  ASSERT_TRUE(entries.ok());
  EXPECT_EQ(entries.value(), (std::vector<TabFolderMenuEntry>{{"a", "b"}, {"c", "d"}}));
  const Case text_cases[] = {
      {"[]", "ok"},
      {R"({"id":"f","title":"F"})", "invalid type: map, expected a sequence at line 1 column 0"},
      {R"([{"id":"a","title":"b"} {"id":"c","title":"d"}])", "expected `,` or `]` at line 1 column 25"},
      {"[{\"id\":\"a\",\"title\":\"b\"}]\n\nx", "trailing characters at line 3 column 1"},
      {R"([{"id":"a","title":"b"}] [])", "trailing characters at line 1 column 26"},
      {R"([{"id":1,"title":"b"}])", "invalid type: integer `1`, expected a string at line 1 column 8"},
      {R"([{"id":"a","url":"u"}])", "missing field `title` at line 1 column 21"},
  };
  for (const Case& c : text_cases) {
    EXPECT_EQ(outcome(read_tab_folder_menu_entries_from_text(c.text)), c.expected) << c.text;
  }
  // The same entries read from parsed values give the same messages without a position, since a
  // value no longer knows where it stood in the text.
  const Case value_cases[] = {
      {"[]", "ok"},
      {R"([{"id":"a","title":"b","children":null}])", "ok"},
      {R"([["a","b"]])", "ok"},
      {R"([{"id":1,"title":"b"}])", "invalid type: integer `1`, expected a string"},
      {R"({"id":"f","title":"F"})", "invalid type: map, expected a sequence"},
      {R"([null])", "invalid type: null, expected struct TabFolderMenuEntry"},
  };
  for (const Case& c : value_cases) {
    EXPECT_EQ(outcome(read_tab_folder_menu_entries_from_value(parsed(c.text))), c.expected) << c.text;
  }
}

std::string bookmarks(std::string_view text) { return outcome(read_bookmark_nodes_value(parsed(text))); }

// The tag is read more loosely below the top level. In the outer list "type" must be a string, so
// 0 is refused; inside a folder's children 0 stands for a bookmark and 1 for a folder, while 2 is
// out of range and -1 or 1.0 has the wrong type.
TEST(PayloadReadersTest, BookmarkTreeMessages) {
  // In array form the tag comes first and is not counted in the lengths: ["bookmark","1","t"] has
  // length 2 of the 5 elements id, title, url, description and favicon. Trailing optional elements
  // may be left out, as may a folder's children. An absent "children" is fine but null is refused,
  // while a null description is accepted. Members that belong to the other variant are ignored,
  // even with a wrong type.
  const Case cases[] = {
      {"[]", "ok"},
      {R"({"type":"folder"})", "invalid type: map, expected a sequence"},
      {R"([{"id":"1","title":"t","url":"u","type":"bookmark"}])", "ok"},
      {R"([{"id":"1","title":"t","url":"u"}])", "missing field `type`"},
      {"[[]]", "missing field `type`"},
      {R"([{"type":"Bookmark"}])", "unknown variant `Bookmark`, expected `bookmark` or `folder`"},
      {R"([{"type":"link"}])", "unknown variant `link`, expected `bookmark` or `folder`"},
      {R"([{"type":0,"id":"1","title":"t","url":"u"}])", "invalid type: integer `0`, expected variant identifier"},
      {R"([{"type":true}])", "invalid type: boolean `true`, expected variant identifier"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":0,"id":"1","title":"t","url":"u"}]}])", "ok"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":1,"id":"g","title":"G"}]}])", "ok"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":2}]}])",
       "invalid value: integer `2`, expected variant index 0 <= i < 2"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":-1}]}])",
       "invalid type: integer `-1`, expected variant identifier"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":1.0}]}])",
       "invalid type: floating point `1.0`, expected variant identifier"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":null}]}])",
       "invalid type: null, expected variant identifier"},
      {R"([{"type":"folder","id":"f","title":"F","children":[[1]]}])",
       "invalid length 0, expected struct variant BookmarkNode::Folder with 3 elements"},
      {R"([{"type":"folder","id":"f","title":"F"}])", "ok"},
      {R"([{"type":"folder","id":"f","title":"F","children":null}])", "invalid type: null, expected a sequence"},
      {R"([{"type":"bookmark","id":"1","title":"t","url":"u","description":null}])", "ok"},
      {R"([{"type":"bookmark","id":"1","title":"t","url":"u","description":5}])",
       "invalid type: integer `5`, expected a string"},
      {R"([{"type":"bookmark","id":"1","title":"t","url":"u","children":5}])", "ok"},
      {R"([{"type":"folder","id":"f","title":"F","url":5}])", "ok"},
      {R"([["bookmark","1","t","u"]])", "ok"},
      {R"([["bookmark","1","t"]])", "invalid length 2, expected struct variant BookmarkNode::Bookmark with 5 elements"},
      {R"([["bookmark","1","t","u",null,null,1]])", "invalid length 6, expected 5 elements in sequence"},
      {R"([["folder","f","F"]])", "ok"},
      {R"([["folder","f","F",[],1]])", "invalid length 4, expected 3 elements in sequence"},
      {R"([["folder",1]])", "invalid type: integer `1`, expected a string"},
      {R"([{"type":"bookmark","id":7,"url":5}])", "invalid type: integer `7`, expected a string"},
      {R"([{"type":"bookmark","id":"1"}])", "missing field `title`"},
      {R"([{"type":"folder","title":"F"}])", "missing field `id`"},
      {R"([5])", "invalid type: integer `5`, expected internally tagged enum BookmarkNode"},
      {R"([{"type":"folder","id":"f","title":"F","children":[{"type":"folder","id":"g","title":"G","children":[{"type":"bookmark"}]}]}])",
       "missing field `id`"},
  };
  // Errors from nested children come up unchanged, without the path of the folders around them, so
  // the innermost message is what is compared.
  for (const Case& c : cases) EXPECT_EQ(bookmarks(c.text), c.expected) << c.text;
}

TEST(PayloadReadersTest, BookmarkTreeReadsWithTheTagAnywhere) {
  // In a parsed object "type" sorts after "children", "id" and "title", so the reader must find
  // the tag before it can interpret the members that precede it. The children here mix the array
  // form and the object form.
  Result<std::vector<BookmarkNode>> nodes = read_bookmark_nodes_value(parsed(R"([
    {"title":"F","children":[["bookmark","1","t","u","d"],{"url":"v","type":"bookmark","id":"2","title":"s","favicon":"data:,"}],"id":"f","type":"folder"},
    ["bookmark","3","t","u"]
  ])"));
  ASSERT_TRUE(nodes.ok()) << nodes.message();
  // Optional members that the input leaves out must come back as empty optionals, not as empty
  // strings. The first child has a description but no favicon, the second the reverse.
  std::vector<BookmarkNode> expected = {
      BookmarkFolder{"f", "F", {Bookmark{"1", "t", "u", "d", std::nullopt}, Bookmark{"2", "s", "v", std::nullopt, "data:,"}}},
      Bookmark{"3", "t", "u", std::nullopt, std::nullopt},
  };
  EXPECT_EQ(nodes.value(), expected);
  // What the writer produces reads back as the same tree.
  Result<std::vector<BookmarkNode>> again = read_bookmark_nodes_value(parsed(serialize_bookmark_nodes(expected)));
  ASSERT_TRUE(again.ok());
  // The round trip ties the reader to the writer: a change to the written form that the reader
  // does not follow fails here.
  EXPECT_EQ(again.value(), expected);
}

}  // namespace
}  // namespace zelo::records

/*
 * Pins the exact text that the stored bookmark tree is exported to. The tests store a tree and its
 * icons first, then compare the whole output, because indentation, attribute order and escaping
 * are all part of the format. The export reads everything from the database, including icons saved
 * apart from the tree.
 */
#include <gtest/gtest.h>

#include "browser_state/database/favicon_store.h"
#include "browser_state/database/netscape_bookmarks.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

using NetscapeExportTest = testing_support::DatabaseTest;

constexpr std::string_view kHeader =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks</H1>\n"
    "<DL><p>\n";

TEST_F(NetscapeExportTest, EmptyTreeIsHeaderAndFooter) {
  auto text = export_bookmarks_netscape(db());
  ASSERT_TRUE(text.ok()) << text.message();
  // The fixed length guards the constant against accidental edits. The closing line adds 9 bytes,
  // hence 165 in total.
  EXPECT_EQ(kHeader.size(), 156u);
  EXPECT_EQ(*text, std::string(kHeader) + "</DL><p>\n");
  EXPECT_EQ(text->size(), 165u);
}

TEST_F(NetscapeExportTest, LayoutEscapingAndIcons) {
  // The tree sets pairs of near-equal cases side by side. An empty description is written as an
  // empty attribute, a missing one leaves the attribute out. An empty folder still gets its list
  // tags. b4 differs from b3's address only in case, so it must not receive b3's icon.
  std::vector<BookmarkNode> tree{
      Bookmark{"b1", "Fish & <Chips> \"quoted\" it's", "https://a.example/?x=1&y=\"2\"'", std::string(),
               std::nullopt},
      BookmarkFolder{"f1", "A & B <folder>",
                     {Bookmark{"b2", "Own icon", "https://own.example/", "say \"hi\" & <bye>",
                               "data:image/png;base64,AA=="},
                      BookmarkFolder{"f2", "Empty", {}},
                      BookmarkFolder{"f3", "Deeper",
                                     {Bookmark{"b3", "Address icon", "https://addr.example/", std::nullopt,
                                               std::nullopt}}}}},
      Bookmark{"b4", "Case differs", "https://ADDR.example/", std::nullopt, std::nullopt},
      Bookmark{"b5", "Line\nbreak", "https://lines.example/", std::nullopt, std::nullopt},
  };
  ASSERT_TRUE(replace_bookmark_tree(db(), tree).ok());
  // This row has an address but no image data, so the export falls back to the address for ICON.
  // Own icon shows the data form.
  ASSERT_TRUE(save_page_favicon(db(), "https://addr.example/", "https://addr.example/i.ico", std::nullopt,
                                std::nullopt).ok());
  auto text = export_bookmarks_netscape(db());
  ASSERT_TRUE(text.ok()) << text.message();
  // Each level adds four spaces, so b3, two folders down, starts after twelve. Double quotes are
  // escaped in attribute values but not in titles, and apostrophes in neither.
  EXPECT_EQ(*text,
            std::string(kHeader) +
                "    <DT><A HREF=\"https://a.example/?x=1&amp;y=&quot;2&quot;'\" DESCRIPTION=\"\">"
                "Fish &amp; &lt;Chips&gt; \"quoted\" it's</A>\n"
                "    <DT><H3>A &amp; B &lt;folder&gt;</H3>\n"
                "    <DL><p>\n"
                "        <DT><A HREF=\"https://own.example/\" ICON=\"data:image/png;base64,AA==\" "
                "DESCRIPTION=\"say &quot;hi&quot; &amp; &lt;bye&gt;\">Own icon</A>\n"
                "        <DT><H3>Empty</H3>\n"
                "        <DL><p>\n"
                "        </DL><p>\n"
                "        <DT><H3>Deeper</H3>\n"
                "        <DL><p>\n"
                "            <DT><A HREF=\"https://addr.example/\" ICON=\"https://addr.example/i.ico\">Address icon</A>\n"
                "        </DL><p>\n"
                "    </DL><p>\n"
                "    <DT><A HREF=\"https://ADDR.example/\">Case differs</A>\n"
                "    <DT><A HREF=\"https://lines.example/\">Line\nbreak</A>\n"
                "</DL><p>\n");
}

TEST(EscapeHtmlText, OnlyAmpersandAndAngleBrackets) {
  EXPECT_EQ(escape_html_text("a&b<c>d\"e'f\t\xC3\xA9"), "a&amp;b&lt;c&gt;d\"e'f\t\xC3\xA9");
  // An existing entity is escaped again, so that decoding once gives back the original text.
  EXPECT_EQ(escape_html_text("&amp;"), "&amp;amp;");
}

}  // namespace
}  // namespace zelo::database

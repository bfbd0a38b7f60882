/*
 * Pins the reading of bookmark files, from single attributes and entities up to a full import into
 * the database. The parser is a tolerant scanner: it follows anchors, headings and list tags, and
 * gives a result for broken markup instead of an error. An import parses the text, refuses empty
 * or too deeply nested results, stores the icons, and then saves the tree with one new folder at
 * its end. That order decides what remains after a failure, so several tests check the tables as
 * well as the result.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "browser_state/database/favicon_store.h"
#include "browser_state/database/netscape_bookmarks.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

using testing_support::describe;

// Parse errors are turned into text, so that a failed case shows its message in the comparison.
// The false leaves the ids out of the description, as they contain the clock and a counter and
// differ on every run.
std::string parsed(std::string_view text) {
  auto nodes = parse_bookmarks_netscape(text);
  if (!nodes.ok()) return "error: " + nodes.message();
  return describe(*nodes, false);
}

// Only a list that follows a heading opens a folder, yet every closing list tag closes one. In the
// case of the list without heading, the first closing tag therefore ends F, and "after" lands at
// the root.
TEST(ParseBookmarksNetscape, Structure) {
  struct Case {
    const char* name;
    // In the case with '>' inside quotes the tag ends at the first '>'. The value is then an
    // unclosed quote holding a, and the rest, b">c, becomes the title.
    std::string text;
    // One line per node, indented by two spaces for each folder around it. Anchor titles are cut
    // at the next tag before entities are decoded, folder titles after, which is why the same
    // entity survives in one and ends the other.
    std::string expected;
  } cases[] = {
      {"empty file", "", ""},
      {"no anchor with HREF and no opened heading", "<DL><p><DT><A>none</A><H3>lost</H3></DL>", ""},
      {"heading with an empty list", "<DT><H3>Only</H3><DL><p></DL><p>", "folder [Only]\n"},
      {"list without heading closes the enclosing folder early",
       "<H3>F</H3><DL><p><DL><p><A HREF=\"a\">in</A></DL><A HREF=\"b\">after</A></DL>",
       "folder [F]\n  bookmark [in] a\nbookmark [after] b\n"},
      {"heading followed by another heading is lost",
       "<H3>lost</H3><H3>kept</H3><DL><A HREF=\"x\">x</A></DL>", "folder [kept]\n  bookmark [x] x\n"},
      {"anchors before the list go to the enclosing folder",
       "<H3>Outer</H3><DL><H3>Inner</H3><A HREF=\"early\">e</A><DL><A HREF=\"in\">i</A></DL></DL>",
       "folder [Outer]\n  bookmark [e] early\n  folder [Inner]\n    bookmark [i] in\n"},
      {"text ending inside open lists closes them in order",
       "<H3>A</H3><DL><H3>B</H3><DL><A HREF=\"x\">x</A>",
       "folder [A]\n  folder [B]\n    bookmark [x] x\n"},
      {"list closing at the root is ignored", "</DL></DL><A HREF=\"x\">x</A>", "bookmark [x] x\n"},
      {"markup before any title text gives an empty title", "<A HREF=\"x\"><b>bold</b></A>",
       "bookmark [] x\n"},
      {"anchor without HREF gives nothing", "<A NAME=\"x\">x</A><A HREF=\"\">empty</A>",
       "bookmark [empty] \n"},
      {"anchor without closing tag is skipped, text after scanned",
       "<A HREF=\"x\">never closed<H3>F</H3><DL></DL>", "folder [F]\n"},
      {"late closing tag hides what lies between",
       "<A HREF=\"x\">t<H3>hidden</H3><DL><A HREF=\"y\">y</A></DL></a>", "bookmark [t] x\n"},
      {"lower case tags and attributes", "<dl><dt><h3>f</h3><dl><dt><a href='x'>x</a></dl></dl>",
       "folder [f]\n  bookmark [x] x\n"},
      {"closing tag with a space does not count", "<A HREF=\"x\">t</A ><A HREF=\"y\">u</A>",
       "bookmark [t] x\n"},  // the second anchor lies before the first "</A>"
      {"quotes: double, single, none, unclosed",
       "<A HREF=\"d\">1</A><A HREF='s'>2</A><A HREF=n>3</A><A HREF=\"open>4</A>",
       "bookmark [1] d\nbookmark [2] s\nbookmark [3] n\nbookmark [4] open\n"},
      {"'>' inside a quoted value ends the tag", "<A HREF=\"a>b\">c</A>", "bookmark [b\">c] a\n"},
      {"titles are trimmed, entities decoded after the cut", "<A HREF=\"x\">  &lt;b&gt; &amp; \xC2\xA0</A>",
       "bookmark [<b> &] x\n"},
      {"folder titles are cut at a decoded '<'", "<H3> a &lt; b </H3><DL></DL>", "folder [a]\n"},
      {"description and icon", "<A HREF=\"x\" ICON=\"\" DESCRIPTION=\"\">t</A>", "bookmark [t] x desc=[] icon=[]\n"},
      {"ABBR counts as an anchor, DLX as a list", "<H3>F</H3><DLX><ABBR HREF=\"x\">t</A></DL>",
       "folder [F]\n  bookmark [t] x\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(parsed(c.text), c.expected) << c.name;
}

TEST(ReadTagAttribute, Table) {
  // The tag is given without its angle brackets. A name may match the end of a longer one, so
  // "date" finds ADD_DATE, but not its beginning, so "icon" does not find ICON_URI. Text inside
  // another attribute's quotes is not taken for a name.
  struct Case {
    std::string tag;
    std::string name;
    // An empty quoted value is a real value, while a name with no '=' or with nothing after it
    // counts as absent. The parser relies on this to keep an anchor with an empty HREF and drop
    // one without.
    std::optional<std::string> expected;
  } cases[] = {
      {"A HREF=\"x\"", "href", "x"},
      {"a href = 'x y' ", "HREF", "x y"},
      {"A HREF=x>y", "href", "x"},
      {"A HREF=\"  padded  \"", "href", "  padded  "},
      {"A HREF=\"first\" HREF=\"second\"", "href", "first"},
      {"A HREF=\"\"", "href", ""},
      {"A HREF", "href", std::nullopt},
      {"A HREF=", "href", std::nullopt},
      {"A HREF=\"unclosed", "href", "unclosed"},
      {"A ADD_DATE=\"1\" ICON_URI=\"u\"", "icon", std::nullopt},
      {"A ADD_DATE=\"1\"", "date", "1"},
      {"A HREF=\"a&amp;b&#x41;\"", "href", "a&bA"},
      {"A", "a", std::nullopt},
      {"A X=\"HREF=inner\"", "href", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(read_tag_attribute(c.tag, c.name), c.expected) << c.tag;
}

TEST(DecodeHtmlEntities, Table) {
  // What cannot be decoded stays exactly as written: surrogates, numbers above 0x10FFFF, empty or
  // negative numbers, and unknown or upper-case names. One plus sign before the digits is
  // accepted, two are not. In "a & b &amp; c;" the stray ampersand reaches to the first semicolon,
  // so the entity in between stays undecoded.
  struct Case {
    std::string text;
    std::string expected;
  } cases[] = {
      {"&lt;&gt;&amp;&quot;&apos;&#39;", "<>&\"''"},
      {"&#65;&#x41;&#X41;&#+65;&#x+41;", "AAAAA"},
      {"&#0;", std::string("\0", 1)},
      {"&#x1F600;", "\xF0\x9F\x98\x80"},
      {"&#xD800;&#x110000;&#;&#x;&#-1;&#4294967296;", "&#xD800;&#x110000;&#;&#x;&#-1;&#4294967296;"},
      {"&nbsp;&LT;&;", "&nbsp;&LT;&;"},
      {"no semicolon & at all", "no semicolon & at all"},
      {"a & b &amp; c;", "a & b &amp; c;"},
      {"&#x++41;&#1a;", "&#x++41;&#1a;"},
  };
  for (const Case& c : cases) EXPECT_EQ(decode_html_entities(c.text), c.expected) << c.text;
}

TEST(NewImportedNodeId, ShapeAndCounterOrder) {
  std::string first = new_imported_node_id();
  std::string second = new_imported_node_id();
  // The counter is what follows the last dash, so the clock part before it does not matter here.
  auto counter = [](const std::string& id) { return std::stoull(id.substr(id.rfind('-') + 1)); };
  ASSERT_EQ(first.rfind("bookmark-", 0), 0u);
  EXPECT_EQ(counter(second), counter(first) + 1);
  // The prefix "bookmark-" is 9 characters long, and the nanoseconds run from there to the last
  // dash.
  auto nanos = std::stoll(first.substr(9, first.rfind('-') - 9));
  auto now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                 std::chrono::system_clock::now().time_since_epoch()).count();
  // The clock is read after the id was made, so the id's time cannot lie ahead of it. The next
  // line allows a minute for a slow run.
  EXPECT_LE(nanos, now);
  EXPECT_GT(nanos, now - 60'000'000'000LL);
}

class ImportTest : public testing_support::DatabaseTest {
 protected:
  Result<std::vector<BookmarkNode>> import(std::string_view text) { return import_bookmarks_netscape(db(), text); }
};

TEST_F(ImportTest, AppendsOneImportedFolderWithCounterOrderedIds) {
  ASSERT_TRUE(replace_bookmark_tree(db(), {Bookmark{"existing", "E", "https://e/", std::nullopt, std::nullopt}}).ok());
  // Ids are drawn as the nodes are read. With n for the discarded heading, F gets n+1, the
  // bookmarks n+2 and n+3, and the outer folder n+4, three more than F. The discarded id itself
  // never shows up in the tree.
  auto tree = import("<H3>Discarded</H3><H3>F</H3><DL><A HREF=\"https://1/\">1</A><A HREF=\"https://2/\">2</A></DL>");
  ASSERT_TRUE(tree.ok()) << tree.message();
  ASSERT_EQ(tree->size(), 2u);
  EXPECT_EQ((*tree)[0].id(), "existing");
  const BookmarkFolder& imported = *(*tree)[1].folder();
  EXPECT_EQ(imported.title, "Imported Bookmarks");
  const BookmarkFolder& f = *imported.children[0].folder();
  auto counter = [](const std::string& id) { return std::stoull(id.substr(id.rfind('-') + 1)); };
  // Discarded heading, folder, two bookmarks, then "Imported Bookmarks".
  EXPECT_EQ(counter(f.id), counter(f.children[0].id()) - 1);
  EXPECT_EQ(counter(f.children[1].id()), counter(f.id) + 2);
  EXPECT_EQ(counter(imported.id), counter(f.id) + 3);

  auto again = import("<A HREF=\"https://x/\">x</A>");
  ASSERT_TRUE(again.ok());
  // A second import adds its own folder instead of merging into the first, although both have the
  // same title.
  ASSERT_EQ(again->size(), 3u);
  EXPECT_NE((*again)[1].id(), (*again)[2].id());
}

TEST_F(ImportTest, NothingFoundChangesNothing) {
  REQUIRE_SQLITE3_SHELL();
  // The last text has an anchor and a heading, but neither yields a node without an HREF or a
  // list, so it counts as empty too.
  for (std::string text : {"", "<p>just text</p>", "<A>no href</A><H3>no list</H3>"}) {
    auto tree = import(text);
    ASSERT_FALSE(tree.ok());
    EXPECT_EQ(tree.message(), "No bookmarks were found in that file.");
  }
  EXPECT_EQ(shell("SELECT count(*) FROM bookmarks;"), "0\n");
}

TEST_F(ImportTest, IconsReplaceStoredRows) {
  REQUIRE_SQLITE3_SHELL();
  ASSERT_TRUE(save_page_favicon(db(), "https://a/", "https://a/i.png", "image/png", "data:image/png;base64,OLD").ok());
  // Rows are written in file order, so the later icon for b wins. For a, the new address differs
  // from the stored one, which clears the old image data and media type. The empty ICON of c still
  // makes a row, with an empty address.
  auto tree = import("<A HREF=\"https://a/\" ICON=\"https://a/plain.ico\">a</A>"
                     "<A HREF=\"https://b/\" ICON=\"data:image/gif;base64,R0\">b</A>"
                     "<A HREF=\"https://c/\" ICON=\"\">c</A>"
                     "<A HREF=\"https://b/\" ICON=\"data:image/png;base64,LATER\">b again</A>");
  ASSERT_TRUE(tree.ok()) << tree.message();
  // The file's rows (time 0) and then the bookmark rule of the tree save,
  // which keeps the icon address and takes the image data.
  EXPECT_EQ(shell("SELECT page_url, icon_url, ifnull(mime_type,'-'), ifnull(data_url,'-') FROM favicons ORDER BY page_url;"),
            "https://a/|https://a/plain.ico|-|-\n"
            "https://b/|data:image/png;base64,LATER|image/png|data:image/png;base64,LATER\n"
            "https://c/||-|-\n");
}

TEST_F(ImportTest, FailingIconRowKeepsEarlierRowsAndTheTree) {
  REQUIRE_SQLITE3_SHELL();
  ASSERT_TRUE(replace_bookmark_tree(db(), {Bookmark{"kept", "K", "https://k/", std::nullopt, std::nullopt}}).ok());
  // Only the third icon is refused, which leaves two rows before it and one after it to tell apart
  // what was written from what was never tried.
  exec("CREATE TRIGGER refuse_c BEFORE INSERT ON favicons WHEN NEW.page_url = 'https://c/' "
       "BEGIN SELECT RAISE(ABORT, 'icon refused'); END;");
  auto tree = import("<A HREF=\"https://a/\" ICON=\"a.ico\">a</A><A HREF=\"https://b/\" ICON=\"b.ico\">b</A>"
                     "<A HREF=\"https://c/\" ICON=\"c.ico\">c</A><A HREF=\"https://d/\" ICON=\"d.ico\">d</A>");
  ASSERT_FALSE(tree.ok());
  EXPECT_EQ(tree.message(), "icon refused");
  EXPECT_FALSE(db().in_transaction());
  // The rows for a and b stay, so the icons are not undone as a group, and d was never reached.
  // The time 0 marks them as written by the import and not by an ordinary save.
  EXPECT_EQ(shell("SELECT page_url, icon_url, updated_at FROM favicons ORDER BY page_url;"),
            "https://a/|a.ico|0\nhttps://b/|b.ico|0\n");
  // Icons are stored before the tree, so the failure leaves the old tree untouched and adds no
  // imported folder.
  EXPECT_EQ(shell("SELECT id FROM bookmarks;"), "kept\n");
}

TEST_F(ImportTest, DeepNestingIsRefusedBeforeAnythingIsStored) {
  REQUIRE_SQLITE3_SHELL();
  std::string deep;
  // The lists are never closed, so the end of the text has to close them all. At this depth,
  // handling that recursed once per folder could exhaust the stack.
  for (int i = 0; i < 100000; ++i) deep += "<DT><H3>x</H3><DL><p>";
  deep += "<A HREF=\"https://deep/\">deep</A>";
  auto tree = import(deep);
  ASSERT_FALSE(tree.ok());
  EXPECT_EQ(tree.message(), "That bookmark file nests its folders more than 60 deep");
  EXPECT_EQ(shell("SELECT count(*) FROM bookmarks;"), "0\n");

  std::string allowed;
  // Exactly the limit must still pass, so the refusal begins one level deeper.
  for (std::size_t i = 0; i < kMaxImportedFolderDepth; ++i) allowed += "<DT><H3>x</H3><DL><p>";
  allowed += "<A HREF=\"https://deep/\">deep</A>";
  auto accepted = import(allowed);
  ASSERT_TRUE(accepted.ok()) << accepted.message();
  // The two extra rows are the bookmark and the "Imported Bookmarks" folder around everything.
  // With the limit of 60 named in the message, that makes 62.
  EXPECT_EQ(shell("SELECT count(*) FROM bookmarks;"), std::to_string(kMaxImportedFolderDepth + 2) + "\n");
}

TEST(ParseBookmarksNetscape, UnclosedTagsAreReadInOnePass) {
  // Millions of anchors and headings that are never closed: each search for
  // a closing tag must not rescan the rest of the file.
  std::string text;
  // The pattern is 18 bytes long, so 24 MiB hold about 1.4 million anchors and as many headings.
  text.reserve(24 << 20);
  while (text.size() < (24u << 20)) text += "<A HREF=\"x\">t<H3>h";
  // The clock starts after the text is built, so only the parser is timed, and a steady clock is
  // not moved by changes to the system time.
  auto started = std::chrono::steady_clock::now();
  auto nodes = parse_bookmarks_netscape(text);
  ASSERT_TRUE(nodes.ok());
  // Without a closing tag neither an anchor nor a heading yields a node.
  EXPECT_TRUE(nodes->empty());
  // Generous: a linear pass takes well under a second; a quadratic one hours.
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}

}  // namespace
}  // namespace zelo::database

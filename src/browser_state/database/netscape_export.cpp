/*
 * Turns the stored bookmark tree into the text of a Netscape bookmark file. The export loads the
 * tree and then reads every favicon row into a map keyed by page address, so writing a bookmark
 * needs no further query. The tree walk appends to one output string between a fixed header and
 * footer, escaping titles and attribute values on the way. A failure in either read ends the
 * export with that error before any text is built.
 */
#include "browser_state/database/netscape_bookmarks.h"

namespace zelo::database {
namespace {

// The list opened on the last line holds the top-level nodes, which stand at depth 1; kFooter
// closes it.
constexpr std::string_view kHeader =
    "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
    "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
    "<TITLE>Bookmarks</TITLE>\n"
    "<H1>Bookmarks</H1>\n"
    "<DL><p>\n";
constexpr std::string_view kFooter = "</DL><p>\n";

void append_escaped_text(std::string& output, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': output += "&amp;"; break;
      case '<': output += "&lt;"; break;
      case '>': output += "&gt;"; break;
      default: output += c;
    }
  }
}

// Attribute values are written between double quotes, so a bare quote would end the value early.
// For example, a"b&c becomes a&quot;b&amp;c.
void append_escaped_attribute(std::string& output, std::string_view text) {
  for (char c : text) {
    switch (c) {
      case '&': output += "&amp;"; break;
      case '<': output += "&lt;"; break;
      case '>': output += "&gt;"; break;
      case '"': output += "&quot;"; break;
      default: output += c;
    }
  }
}

void append_indent(std::string& output, std::size_t depth) { output.append(4 * depth, ' '); }

void append_bookmark(std::string& output, const Bookmark& bookmark, std::size_t depth,
                     const FaviconLookup& favicons) {
  // The bookmark's own icon (as read with the tree), else the page's stored
  // row: its image data when there is some, else its icon address.
  const std::string* icon = nullptr;
  // The pointer borrows from the bookmark or the lookup, so long image data is not copied before
  // it is escaped.
  if (bookmark.favicon) {
    icon = &*bookmark.favicon;
  } else if (!favicons.empty()) {
    auto found = favicons.find(bookmark.url);
    if (found != favicons.end()) {
      icon = found->second.data_url ? &*found->second.data_url : &found->second.icon_url;
    }
  }
  append_indent(output, depth);
  output += "<DT><A HREF=\"";
  append_escaped_attribute(output, bookmark.url);
  output += '"';
  if (icon != nullptr) {
    output += " ICON=\"";
    append_escaped_attribute(output, *icon);
    output += '"';
  }
  if (bookmark.description) {
    output += " DESCRIPTION=\"";
    append_escaped_attribute(output, *bookmark.description);
    output += '"';
  }
  output += '>';
  append_escaped_text(output, bookmark.title);
  output += "</A>\n";
}

Result<FaviconLookup> read_favicon_lookup(Connection& connection) {
  auto statement = Statement::prepare(connection, "SELECT page_url, icon_url, data_url FROM favicons");
  if (!statement) return std::move(statement).error();
  FaviconLookup lookup;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::move(stepped).error();
    // A step without a row means the result is exhausted; this is the only successful way out of
    // the loop.
    if (!*stepped) return lookup;
    auto page_url = statement->text(0);
    if (!page_url) return std::move(page_url).error();
    auto icon_url = statement->text(1);
    if (!icon_url) return std::move(icon_url).error();
    auto data_url = statement->optional_text(2);
    if (!data_url) return std::move(data_url).error();
    // If a page address came twice, the later row would replace the earlier one.
    lookup[std::move(page_url).value()] =
        FaviconLookupEntry{std::move(icon_url).value(), std::move(data_url).value()};
  }
}

}  // namespace

std::string escape_html_text(std::string_view text) {
  std::string escaped;
  escaped.reserve(text.size());
  append_escaped_text(escaped, text);
  return escaped;
}

void write_bookmark_nodes(const std::vector<BookmarkNode>& nodes, std::size_t depth,
                          const FaviconLookup& favicons, std::string& output) {
  // An explicit stack of open folders instead of recursion, so that no
  // nesting depth can exhaust the call stack.
  struct Frame {
    const std::vector<BookmarkNode>* nodes;
    std::size_t next;
    std::size_t depth;
  };
  std::vector<Frame> stack{Frame{&nodes, 0, depth}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.nodes->size()) {
      // Read before pop_back destroys the frame that `top` refers to.
      std::size_t finished_depth = top.depth;
      stack.pop_back();
      // The last frame popped is the list the caller passed in, and closing that one is left to
      // the caller. For a folder at depth 1 the children stand at depth 2, so its closing line
      // gets 2 - 1 = 1 level, four spaces.
      if (!stack.empty()) {
        // The folder whose children these were closes at its own depth.
        append_indent(output, finished_depth - 1);
        output += "</DL><p>\n";
      }
      continue;
    }
    // The index advances before a push can reallocate the stack and leave `top` dangling. The
    // depth is copied out for the same reason, and nothing reads `top` after the push.
    const BookmarkNode& node = (*top.nodes)[top.next++];
    std::size_t node_depth = top.depth;
    if (const BookmarkFolder* folder = node.folder()) {
      append_indent(output, node_depth);
      output += "<DT><H3>";
      append_escaped_text(output, folder->title);
      output += "</H3>\n";
      append_indent(output, node_depth);
      output += "<DL><p>\n";
      stack.push_back(Frame{&folder->children, 0, node_depth + 1});
    } else {
      append_bookmark(output, *node.bookmark(), node_depth, favicons);
    }
  }
}

Result<std::string> export_bookmarks_netscape(Connection& connection) {
  auto tree = load_bookmark_tree(connection);
  if (!tree) return std::move(tree).error();
  auto favicons = read_favicon_lookup(connection);
  if (!favicons) return std::move(favicons).error();
  std::string output(kHeader);
  write_bookmark_nodes(*tree, 1, *favicons, output);
  output += kFooter;
  return output;
}

}  // namespace zelo::database

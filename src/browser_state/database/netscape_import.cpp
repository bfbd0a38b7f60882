/*
 * Reads a bookmark HTML file into a tree and adds it to the stored bookmarks. The parser makes one
 * forward pass over the tags and hands headings, list starts, list ends and links to a state
 * object that builds the nested folders. Only when parsing succeeds and finds something does the
 * import use the database: it loads the current tree, writes the icons in one transaction, then
 * replaces the tree with one that ends in the new folder. The answer is read back from the
 * database.
 */
#include <atomic>
#include <chrono>

#include "browser_state/database/favicon_store.h"
#include "browser_state/database/netscape_bookmarks.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace zelo::database {
namespace {

// Shared by all threads; fetch_add gives each caller its own number, so ids made within one clock
// tick still differ.
std::atomic<std::uint64_t> imported_id_counter{1};

char ascii_lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool starts_with(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

bool is_name_byte(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

bool is_attribute_space(char c) {
  return c == '\t' || c == '\n' || c == '\f' || c == '\r' || c == ' ';
}

bool equals_ignoring_ascii_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (ascii_lower(a[i]) != ascii_lower(b[i])) return false;
  }
  return true;
}

// Finds the first occurrence of a closing tag ("</a>", "</h3>"), ASCII
// letters without regard to case, at or after a cursor that only moves
// forward. The last answer is remembered, so a file full of tags that are
// never closed is still read in one pass.
class ClosingTagFinder {
 public:
  // Both views are borrowed, so the text and the tag must outlive the finder.
  ClosingTagFinder(std::string_view text, std::string_view lowercase_tag)
      : text_(text), tag_(lowercase_tag) {}

  // Callers must not pass a smaller cursor than before, or a match ahead of the remembered one
  // would be missed. With a match remembered at 50, a call from 30 answers 50 at once, and a call
  // from 51 searches on.
  std::optional<std::size_t> find_from(std::size_t cursor) {
    if (exhausted_) return std::nullopt;
    if (found_ != kNone && found_ >= cursor) return found_;
    for (std::size_t at = text_.find('<', cursor); at != std::string_view::npos;
         at = text_.find('<', at + 1)) {
      // A later '<' would leave even less room for the tag, so the search can end here.
      if (at + tag_.size() > text_.size()) break;
      if (equals_ignoring_ascii_case(text_.substr(at, tag_.size()), tag_)) {
        found_ = at;
        return found_;
      }
    }
    // Nothing from here on, so nothing from any later cursor either.
    exhausted_ = true;
    return std::nullopt;
  }

 private:
  static constexpr std::size_t kNone = std::string_view::npos;
  std::string_view text_;
  std::string_view tag_;
  std::size_t found_ = kNone;
  bool exhausted_ = false;
};

// The character of a numeric reference name ("#65", "#x41", "#X+41"), or
// nothing when the name is no valid numeric reference.
std::optional<char32_t> numeric_reference(std::string_view name) {
  if (name.empty() || name[0] != '#') return std::nullopt;
  std::string_view digits = name.substr(1);
  unsigned base = 10;
  if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
    base = 16;
    digits.remove_prefix(1);
  }
  // One plus sign is accepted after the optional x, so "#+65" and "#65" give the same character.
  if (!digits.empty() && digits[0] == '+') digits.remove_prefix(1);
  if (digits.empty()) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : digits) {
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (base == 16 && c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else if (base == 16 && c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else {
      return std::nullopt;
    }
    // For "#x41" the value goes from 4 to 4 * 16 + 1 = 65, the letter A. The limit is tested after
    // each digit, so the 64-bit value cannot overflow however many digits follow.
    value = value * base + digit;
    if (value > 0xFFFFFFFFull) return std::nullopt;
  }
  // Code points end at 0x10FFFF, and surrogates are not characters of their own, so neither can be
  // written as UTF-8.
  if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
  return static_cast<char32_t>(value);
}

// Without a '<' the search answers npos, and substr then keeps the whole text.
std::string_view cut_before_tag(std::string_view text) {
  return text.substr(0, text.find('<'));
}

// The nodes found so far: the top-level list, the folders whose list is open
// (innermost last) and the heading that waits for its list.
class ImportState {
 public:
  // The innermost open folder takes the node; with no folder open it joins the top-level list.
  void push_node(BookmarkNode node) {
    if (open_.empty()) {
      root_.push_back(std::move(node));
    } else {
      open_.back().children.push_back(std::move(node));
    }
  }

  // A second heading before any list starts replaces the first.
  void set_pending(BookmarkFolder folder) { pending_ = std::move(folder); }

  Result<void> open_list() {
    // A list without a waiting heading opens no folder, so its entries join whatever is open
    // already. The outermost list of a file is usually such a one.
    if (!pending_) return {};
    // Tested before the push: with 59 folders open the 60th is accepted, and with 60 open the next
    // one is refused, which fails the whole import.
    if (open_.size() >= kMaxImportedFolderDepth) {
      return Error("That bookmark file nests its folders more than " +
                   std::to_string(kMaxImportedFolderDepth) + " deep");
    }
    open_.push_back(std::move(*pending_));
    // A moved-from optional still counts as holding a value. Without the reset, the next list
    // would open another folder from the emptied heading.
    pending_.reset();
    return {};
  }

  // A folder reaches its parent only when it closes. It must leave the stack before push_node
  // runs, or it would be added to its own children. A closing tag with nothing open is ignored.
  void close_list() {
    if (open_.empty()) return;
    BookmarkFolder folder = std::move(open_.back());
    open_.pop_back();
    push_node(std::move(folder));
  }

  // Folders whose closing tag never came are closed here, innermost first, so their contents are
  // kept. The top-level list is moved out, so the state must not be used afterwards.
  std::vector<BookmarkNode> finish() {
    while (!open_.empty()) close_list();
    pending_.reset();
    return std::move(root_);
  }

 private:
  std::vector<BookmarkNode> root_;
  std::vector<BookmarkFolder> open_;
  std::optional<BookmarkFolder> pending_;
};

// Stops at the first statement that fails and leaves the transaction, with the rows already
// written, to the caller.
Result<void> store_imported_favicons(Connection& connection, const std::vector<BookmarkNode>& nodes) {
  auto with_data = Statement::prepare(
      connection,
      "INSERT OR REPLACE INTO favicons(page_url, icon_url, mime_type, data_url, updated_at) "
      "VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!with_data) return std::move(with_data).error();
  auto address_only = Statement::prepare(
      connection,
      "INSERT OR REPLACE INTO favicons(page_url, icon_url, mime_type, data_url, updated_at) "
      "VALUES (?1, ?2, NULL, NULL, 0)");
  if (!address_only) return std::move(address_only).error();

  // Pre-order over the tree with an explicit stack.
  struct Frame {
    const std::vector<BookmarkNode>* nodes;
    std::size_t next;
  };
  std::vector<Frame> stack{Frame{&nodes, 0}};
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.nodes->size()) {
      stack.pop_back();
      continue;
    }
    const BookmarkNode& node = (*top.nodes)[top.next++];
    if (const BookmarkFolder* folder = node.folder()) {
      stack.push_back(Frame{&folder->children, 0});
      continue;
    }
    const Bookmark& bookmark = *node.bookmark();
    if (!bookmark.favicon) continue;
    // An icon given as image data is stored both as the address and as the data, together with its
    // media type. Any other icon is stored as an address only, with type and data NULL.
    if (auto media_type = image_data_url_media_type(*bookmark.favicon)) {
      // SQLite refuses new bindings on a statement that has run until it is reset.
      with_data->reset();
      with_data->bind_text(1, bookmark.url)
          .bind_text(2, *bookmark.favicon)
          .bind_text(3, *media_type)
          .bind_text(4, *bookmark.favicon)
          .bind_int64(5, 0);
      if (auto done = with_data->run(); !done) return done;
    } else {
      address_only->reset();
      address_only->bind_text(1, bookmark.url).bind_text(2, *bookmark.favicon);
      if (auto done = address_only->run(); !done) return done;
    }
  }
  return {};
}

}  // namespace

std::string new_imported_node_id() {
  auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
  auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch).count();
  std::uint64_t counter = imported_id_counter.fetch_add(1);
  // A clock set before 1970 gives a negative count, which is written as 0; the counter still keeps
  // the ids apart.
  return "bookmark-" + std::to_string(nanoseconds > 0 ? nanoseconds : 0) + "-" + std::to_string(counter);
}

// Decodes in a single pass and never looks again at what it has written, so "&amp;lt;" becomes
// "&lt;" and not "<".
std::string decode_html_entities(std::string_view text) {
  std::string output;
  output.reserve(text.size());
  std::size_t at = 0;
  for (;;) {
    std::size_t ampersand = text.find('&', at);
    if (ampersand == std::string_view::npos) {
      output.append(text.substr(at));
      return output;
    }
    output.append(text.substr(at, ampersand - at));
    std::size_t semicolon = text.find(';', ampersand + 1);
    // With no semicolon ahead no reference can end, so the rest is copied unchanged.
    if (semicolon == std::string_view::npos) {
      output.append(text.substr(ampersand));
      return output;
    }
    std::string_view name = text.substr(ampersand + 1, semicolon - ampersand - 1);
    if (name == "lt") {
      output += '<';
    } else if (name == "gt") {
      output += '>';
    } else if (name == "amp") {
      output += '&';
    } else if (name == "quot") {
      output += '"';
    } else if (name == "apos" || name == "#39") {
      output += '\'';
    } else if (auto code_point = numeric_reference(name)) {
      text::append_utf8(output, *code_point);
    } else {
      output.append(text.substr(ampersand, semicolon - ampersand + 1));
    }
    at = semicolon + 1;
  }
}

// Steps over one name and value after another until the wanted name turns up. In A HREF="x" the
// tag name A is read first; the byte after its space is H and not '=', so the loop takes A for a
// name without value and goes on with HREF.
std::optional<std::string> read_tag_attribute(std::string_view tag, std::string_view wanted) {
  std::size_t at = 0;
  const std::size_t end = tag.size();
  for (;;) {
    while (at < end && !is_name_byte(tag[at])) ++at;
    if (at >= end) return std::nullopt;
    std::size_t name_start = at;
    while (at < end && is_name_byte(tag[at])) ++at;
    if (at >= end) return std::nullopt;
    std::string_view name = tag.substr(name_start, at - name_start);
    while (at < end && is_attribute_space(tag[at])) ++at;
    if (at >= end) return std::nullopt;
    if (tag[at] != '=') continue;  // a name without value: look on from this byte
    ++at;
    while (at < end && is_attribute_space(tag[at])) ++at;
    if (at >= end) return std::nullopt;
    std::string_view value;
    char quote = tag[at];
    if (quote == '"' || quote == '\'') {
      std::size_t closing = tag.find(quote, at + 1);
      // A quote that is never closed takes the rest of the tag as its value; moving to the end
      // makes the next round stop.
      if (closing == std::string_view::npos) {
        value = tag.substr(at + 1);
        at = end;
      } else {
        value = tag.substr(at + 1, closing - at - 1);
        at = closing + 1;
      }
    } else {
      std::size_t stop = at;
      while (stop < end && !is_attribute_space(tag[stop]) && tag[stop] != '>') ++stop;
      value = tag.substr(at, stop - at);
      at = stop;
    }
    // By now the position is past the whole value, so text such as href= inside another
    // attribute's quotes is not taken for an attribute. Only the value asked for is decoded.
    if (equals_ignoring_ascii_case(name, wanted)) return decode_html_entities(value);
  }
}

Result<std::vector<BookmarkNode>> parse_bookmarks_netscape(std::string_view text) {
  ImportState state;
  ClosingTagFinder heading_end(text, "</h3>");
  ClosingTagFinder anchor_end(text, "</a>");
  std::size_t cursor = 0;
  for (;;) {
    std::size_t open = text.find('<', cursor);
    if (open == std::string_view::npos) break;
    std::size_t close = text.find('>', open + 1);
    // A tag without an end stops the reading, but the nodes found up to here are still returned.
    if (close == std::string_view::npos) break;
    std::string_view tag = text::trim_white_space(text.substr(open + 1, close - open - 1));
    cursor = close + 1;
    // The key: the tag's first bytes, ASCII letters in lower case.
    char key[3] = {0, 0, 0};
    for (std::size_t i = 0; i < 3 && i < tag.size(); ++i) key[i] = ascii_lower(tag[i]);
    // The view is cut to the tag's length, so the zero padding of a one or two byte tag is not
    // part of the key.
    std::string_view key_view(key, std::min<std::size_t>(3, tag.size()));

    if (starts_with(key_view, "h3")) {
      auto end = heading_end.find_from(cursor);
      // A heading that is never closed is passed over, and reading goes on right behind its
      // opening tag.
      if (!end) continue;
      std::string decoded = decode_html_entities(text.substr(cursor, *end - cursor));
      BookmarkFolder folder;
      folder.id = new_imported_node_id();
      folder.title = std::string(text::trim_white_space(cut_before_tag(decoded)));
      state.set_pending(std::move(folder));
      // Skips the five bytes of "</h3>".
      cursor = *end + 5;
    } else if (starts_with(key_view, "/dl")) {
      state.close_list();
    } else if (starts_with(key_view, "dl")) {
      if (auto opened = state.open_list(); !opened) return std::move(opened).error();
    } else if (starts_with(key_view, "a")) {
      auto end = anchor_end.find_from(cursor);
      if (!end) continue;
      std::string title = decode_html_entities(cut_before_tag(text.substr(cursor, *end - cursor)));
      // A link without an address gives no node, yet its text and closing tag are skipped all the
      // same.
      if (auto href = read_tag_attribute(tag, "href")) {
        Bookmark bookmark;
        bookmark.favicon = read_tag_attribute(tag, "icon");
        bookmark.description = read_tag_attribute(tag, "description");
        bookmark.id = new_imported_node_id();
        bookmark.title = std::string(text::trim_white_space(title));
        bookmark.url = std::move(*href);
        state.push_node(std::move(bookmark));
      }
      cursor = *end + 4;
    }
  }
  return state.finish();
}

Result<std::vector<BookmarkNode>> import_bookmarks_netscape(Connection& connection,
                                                            std::string_view text) {
  auto found = parse_bookmarks_netscape(text);
  if (!found) return std::move(found).error();
  if (found->empty()) return Error(std::string(kNoBookmarksFound));
  auto tree = load_bookmark_tree(connection);
  if (!tree) return std::move(tree).error();
  BookmarkFolder imported;
  imported.id = new_imported_node_id();
  imported.title = "Imported Bookmarks";
  // This empties the parsed list, so the icons below are taken from the folder's children.
  imported.children = std::move(found).value();
  // The icon rows go in one transaction, which is committed also when a
  // statement fails, so the rows written before the failure stay as they
  // would one statement at a time; the file's thousands of icons then cost
  // one disk flush instead of one each.
  if (auto begun = connection.execute("BEGIN DEFERRED"); !begun) return std::move(begun).error();
  auto stored = store_imported_favicons(connection, imported.children);
  // SQLite rolls the transaction back by itself on some errors; a COMMIT would then fail for want
  // of a transaction.
  if (connection.in_transaction()) {
    if (auto committed = connection.execute("COMMIT"); !committed) {
      (void)connection.execute("ROLLBACK");
      // When storing had failed already, that earlier error is the one reported below.
      if (stored) return std::move(committed).error();
    }
  }
  if (!stored) return std::move(stored).error();
  tree->emplace_back(std::move(imported));
  if (auto replaced = replace_bookmark_tree(connection, *tree); !replaced) {
    return std::move(replaced).error();
  }
  return load_bookmark_tree(connection);
}

}  // namespace zelo::database

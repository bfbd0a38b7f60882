/*
 * Turns the rows of the bookmarks table into a tree, and a tree back into rows. Reading groups the
 * joined rows by parent in one pass, then build_tree assembles the folders from those groups.
 * Writing goes through insert_bookmark_nodes, which replace_bookmark_tree runs in a transaction
 * right after emptying the table. Sibling order is kept in the position column, and a bookmark and
 * its favicon are tied together by the page URL alone.
 */
#include "browser_state/database/bookmark_store.h"

#include <unordered_map>
#include <utility>

#include "browser_state/database/favicon_store.h"

namespace zelo::database {
namespace {

// One result row of the query in load_bookmark_tree; data_url comes from the joined favicon and is
// missing when none is stored for the page.
struct BookmarkRow {
  std::string id;
  std::optional<std::string> parent_id;
  std::string kind;
  std::string title;
  std::optional<std::string> url;
  std::optional<std::string> description;
  std::optional<std::string> data_url;
};

// Rows grouped by the parent they name; the top-level rows apart.
struct RowsByParent {
  std::vector<BookmarkRow> top_level;
  std::unordered_map<std::string, std::vector<BookmarkRow>> by_parent;

  // Takes a parent's rows out, so that each group is converted at most once
  // (which also ends any cycle among the rows).
  std::vector<BookmarkRow> take(const std::string& parent_id) {
    auto found = by_parent.find(parent_id);
    if (found == by_parent.end()) return {};
    std::vector<BookmarkRow> rows = std::move(found->second);
    by_parent.erase(found);
    return rows;
  }
};

// The column numbers follow the SELECT list in load_bookmark_tree, so the two must change
// together. The first column that cannot be read ends the load with its error.
Result<BookmarkRow> read_row(const Statement& row) {
  BookmarkRow out;
  auto id = row.text(0);
  if (!id) return std::move(id).error();
  auto parent_id = row.optional_text(1);
  if (!parent_id) return std::move(parent_id).error();
  auto kind = row.text(2);
  if (!kind) return std::move(kind).error();
  auto title = row.text(3);
  if (!title) return std::move(title).error();
  auto url = row.optional_text(4);
  if (!url) return std::move(url).error();
  auto description = row.optional_text(5);
  if (!description) return std::move(description).error();
  auto data_url = row.optional_text(6);
  if (!data_url) return std::move(data_url).error();
  out.id = std::move(id).value();
  out.parent_id = std::move(parent_id).value();
  out.kind = std::move(kind).value();
  out.title = std::move(title).value();
  out.url = std::move(url).value();
  out.description = std::move(description).value();
  out.data_url = std::move(data_url).value();
  return out;
}

// Builds the top-level list depth first: a folder's children are built
// before its next sibling, with an explicit stack of open folders.
std::vector<BookmarkNode> build_tree(RowsByParent& rows) {
  struct Frame {
    std::vector<BookmarkRow> rows;
    std::size_t next = 0;
    std::vector<BookmarkNode> built;
    std::string folder_id;
    std::string folder_title;
  };
  // A frame's built list becomes its folder's children once its rows run out. With folder F
  // holding B, then bookmark C at the top level, the stack grows to two frames, B is built, F is
  // closed into the top list, and C follows it.
  std::vector<Frame> stack;
  stack.push_back(Frame{std::move(rows.top_level), 0, {}, {}, {}});
  for (;;) {
    Frame& top = stack.back();
    if (top.next < top.rows.size()) {
      // next moves on before a child frame is pushed, so the walk later resumes at the following
      // sibling. push_back may relocate the frames, so top must not be used after it.
      BookmarkRow& row = top.rows[top.next++];
      if (row.kind == "folder") {
        Frame child;
        child.rows = rows.take(row.id);
        child.folder_id = std::move(row.id);
        child.folder_title = std::move(row.title);
        stack.push_back(std::move(child));
      } else {
        Bookmark bookmark;
        bookmark.id = std::move(row.id);
        bookmark.title = std::move(row.title);
        // A null URL becomes an empty string here, while bookmark_url_by_id reports it as an
        // error.
        bookmark.url = row.url ? std::move(*row.url) : std::string();
        bookmark.description = std::move(row.description);
        bookmark.favicon = std::move(row.data_url);
        top.built.emplace_back(std::move(bookmark));
      }
      continue;
    }
    // The frame is moved out before the pop, since its list still has to go into the parent frame
    // beneath.
    Frame done = std::move(stack.back());
    stack.pop_back();
    // The last frame is the top level, which belongs to no folder.
    if (stack.empty()) return std::move(done.built);
    BookmarkFolder folder;
    folder.id = std::move(done.folder_id);
    folder.title = std::move(done.folder_title);
    folder.children = std::move(done.built);
    stack.back().built.emplace_back(std::move(folder));
  }
}

}  // namespace

// The ORDER BY puts top-level rows first, then each parent's children by position, with rowid
// settling equal positions; the grouping below keeps that order. page_url is the primary key of
// favicons, so the join cannot duplicate a bookmark.
Result<std::vector<BookmarkNode>> load_bookmark_tree(Connection& connection) {
  auto statement = Statement::prepare(
      connection,
      "SELECT b.id, b.parent_id, b.kind, b.title, b.url, b.description, f.data_url "
      "FROM bookmarks b LEFT JOIN favicons f ON f.page_url = b.url "
      "ORDER BY b.parent_id IS NOT NULL, b.parent_id, b.position, b.rowid");
  if (!statement) return std::move(statement).error();
  RowsByParent rows;
  for (;;) {
    auto stepped = statement->step();
    if (!stepped) return std::move(stepped).error();
    if (!*stepped) break;
    auto row = read_row(*statement);
    if (!row) return std::move(row).error();
    if (row->parent_id) {
      // The key is a copy, because the row that holds the original is moved away in the next
      // statement.
      std::string parent = *row->parent_id;
      rows.by_parent[parent].push_back(std::move(row).value());
    } else {
      rows.top_level.push_back(std::move(row).value());
    }
  }
  return build_tree(rows);
}

Result<void> replace_bookmark_tree(Connection& connection, const std::vector<BookmarkNode>& tree) {
  return run_in_transaction(connection, [&]() -> Result<void> {
    // Only bookmarks is emptied. Favicon rows stay, even those of pages that the new tree no
    // longer has.
    if (auto deleted = connection.execute("DELETE FROM bookmarks"); !deleted) return deleted;
    return insert_bookmark_nodes(connection, tree, std::nullopt);
  });
}

Result<void> insert_bookmark_nodes(Connection& connection, const std::vector<BookmarkNode>& nodes,
                                   const std::optional<std::string>& parent_id) {
  if (nodes.empty()) return {};
  auto insert_folder = Statement::prepare(
      connection,
      "INSERT INTO bookmarks(id, parent_id, position, kind, title) VALUES (?1, ?2, ?3, 'folder', ?4)");
  if (!insert_folder) return std::move(insert_folder).error();
  auto insert_bookmark = Statement::prepare(
      connection,
      "INSERT INTO bookmarks(id, parent_id, position, kind, title, url, description) "
      "VALUES (?1, ?2, ?3, 'bookmark', ?4, ?5, ?6)");
  if (!insert_bookmark) return std::move(insert_bookmark).error();
  // A favicon that a bookmark brings keeps the icon address the favicon fetch
  // stored for the page whenever it carries image data itself.
  auto upsert_favicon = Statement::prepare(
      connection,
      "INSERT INTO favicons(page_url, icon_url, mime_type, data_url, updated_at)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5)\n"
      "ON CONFLICT(page_url) DO UPDATE SET "
      "icon_url=CASE WHEN excluded.data_url IS NOT NULL THEN favicons.icon_url ELSE "
      "excluded.icon_url END, "
      "mime_type=CASE WHEN excluded.icon_url <> favicons.icon_url THEN excluded.mime_type ELSE "
      "COALESCE(excluded.mime_type, favicons.mime_type) END, "
      "data_url=CASE WHEN excluded.icon_url <> favicons.icon_url THEN excluded.data_url ELSE "
      "COALESCE(excluded.data_url, favicons.data_url) END, "
      "updated_at=excluded.updated_at");
  if (!upsert_favicon) return std::move(upsert_favicon).error();

  // Pre-order with an explicit stack: a folder's row before its children,
  // its whole subtree before its next sibling.
  struct Frame {
    // Points into the caller's tree, which must stay unchanged during the call.
    const std::vector<BookmarkNode>* nodes;
    std::size_t next;
    std::optional<std::string> parent;
  };
  std::vector<Frame> stack;
  stack.push_back(Frame{&nodes, 0, parent_id});
  while (!stack.empty()) {
    Frame& top = stack.back();
    if (top.next >= top.nodes->size()) {
      stack.pop_back();
      continue;
    }
    // The index among the siblings is the stored position, and folders and bookmarks share one
    // count: bookmark A, folder F holding B, then C give A 0, F 1, B 0 under F, and C 2.
    std::size_t position = top.next++;
    const BookmarkNode& node = (*top.nodes)[position];
    const std::optional<std::string>& parent = top.parent;
    if (const BookmarkFolder* folder = node.folder()) {
      insert_folder->reset();
      insert_folder->bind_text(1, folder->id)
          .bind_optional_text(2, parent)
          .bind_int64(3, static_cast<std::int64_t>(position))
          .bind_text(4, folder->title);
      if (auto done = insert_folder->run(); !done) return done;
      // The children can follow now that the folder's row exists: parent_id is a foreign key, and
      // with enforcement on they would be refused without it.
      if (!folder->children.empty()) stack.push_back(Frame{&folder->children, 0, folder->id});
      continue;
    }
    const Bookmark& bookmark = *node.bookmark();
    insert_bookmark->reset();
    insert_bookmark->bind_text(1, bookmark.id)
        .bind_optional_text(2, parent)
        .bind_int64(3, static_cast<std::int64_t>(position))
        .bind_text(4, bookmark.title)
        .bind_text(5, bookmark.url)
        .bind_optional_text(6, bookmark.description);
    if (auto done = insert_bookmark->run(); !done) return done;
    if (!bookmark.favicon) continue;
    // With a media type, the favicon text is bound as both icon_url and data_url, and on a
    // conflict the stored icon_url stays while the image is replaced. Without one, the text
    // becomes the icon_url: if it differs from the stored address, the stored image is set to
    // null, and if it is equal, the image is kept.
    std::optional<std::string> media_type = image_data_url_media_type(*bookmark.favicon);
    upsert_favicon->reset();
    upsert_favicon->bind_text(1, bookmark.url)
        .bind_text(2, *bookmark.favicon)
        .bind_optional_text(3, media_type)
        .bind_optional_text(4, media_type ? bookmark.favicon : std::nullopt)
        .bind_int64(5, unix_seconds_now());
    if (auto done = upsert_favicon->run(); !done) return done;
  }
  return {};
}

Result<std::optional<std::string>> bookmark_url_by_id(Connection& connection, std::string_view id) {
  auto statement = Statement::prepare(
      connection, "SELECT url FROM bookmarks WHERE id = ?1 AND kind = 'bookmark'");
  if (!statement) return std::move(statement).error();
  statement->bind_text(1, id);
  auto stepped = statement->step();
  if (!stepped) return std::move(stepped).error();
  if (!*stepped) return std::optional<std::string>();
  auto url = statement->text(0);
  if (!url) return std::move(url).error();
  return std::optional<std::string>(std::move(url).value());
}

}  // namespace zelo::database

#include "full_profile.h"

namespace zelo::testing {
namespace {

// Visit i goes to address i % 20,000: even addresses on the typed site, odd
// ones spread over 2,000 other sites. Newer visits have larger row ids and
// times, one visit a minute.
constexpr std::string_view kVisits = R"sql(
WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 100000)
INSERT INTO history_visits(url, title, visited_at)
SELECT CASE WHEN (i % 20000) % 2 = 0
            THEN ?1 || '/pages/' || (i % 20000) || '.html'
            ELSE 'https://site' || (i % 2000) || '.example/articles/' || (i % 20000) END,
       'Article number ' || (i % 20000) || ' of a site',
       1600000000 + i * 60 FROM n)sql";

constexpr std::string_view kFolders = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 99)
INSERT INTO bookmarks(id, parent_id, position, kind, title)
SELECT 'profile-folder-' || i, NULL, i, 'folder', 'Folder ' || i FROM n)sql";

constexpr std::string_view kBookmarks = R"sql(
WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 9999)
INSERT INTO bookmarks(id, parent_id, position, kind, title, url)
SELECT 'profile-bookmark-' || i, 'profile-folder-' || (i / 100), i % 100, 'bookmark', 'Bookmark ' || i,
       'https://bookmark' || i || '.example/' FROM n)sql";

}  // namespace

Result<void> fill_full_profile(database::Connection& connection, const FullProfile& profile) {
  return database::run_in_transaction(connection, [&]() -> Result<void> {
    if (auto done = connection.execute("DELETE FROM history_visits"); !done) return done;
    if (auto done = connection.execute("DELETE FROM bookmarks"); !done) return done;
    if (profile.visits) {
      auto visits = database::Statement::prepare(connection, kVisits);
      if (!visits) return visits.error();
      if (auto done = visits->bind_text(1, profile.typed_site).run(); !done) return done;
    }
    if (profile.bookmarks) {
      if (auto done = connection.execute(kFolders); !done) return done;
      if (auto done = connection.execute(kBookmarks); !done) return done;
    }
    return {};
  });
}

}  // namespace zelo::testing

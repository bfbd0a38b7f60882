/*
 * Keeps one icon row per page with a single upsert, and reads it back by exact page address. Both
 * functions prepare their statement anew, bind values by position, and pass on the first failure
 * as the result's error. A separate text helper takes the media type out of an image data URL
 * without touching the database.
 */
#include "browser_state/database/favicon_store.h"

namespace zelo::database {

Result<void> save_page_favicon(Connection& connection, std::string_view page_url,
                               std::string_view icon_url, const std::optional<std::string>& mime_type,
                               const std::optional<std::string>& data_url) {
  std::int64_t now = unix_seconds_now();
  // In the conflict branch `excluded` is the incoming row and `favicons` the stored one. SQLite
  // evaluates every right-hand side before it assigns, so the CASE tests still see the old
  // icon_url although that column is set first.
  auto statement = Statement::prepare(
      connection,
      "INSERT INTO favicons(page_url, icon_url, mime_type, data_url, updated_at)\n"
      "VALUES (?1, ?2, ?3, ?4, ?5)\n"
      "ON CONFLICT(page_url) DO UPDATE SET "
      "icon_url=excluded.icon_url, "
      "mime_type=CASE WHEN excluded.icon_url <> favicons.icon_url THEN excluded.mime_type ELSE "
      "COALESCE(excluded.mime_type, favicons.mime_type) END, "
      "data_url=CASE WHEN excluded.icon_url <> favicons.icon_url THEN excluded.data_url ELSE "
      "COALESCE(excluded.data_url, favicons.data_url) END, "
      "updated_at=excluded.updated_at");
  if (!statement) return std::move(statement).error();
  statement->bind_text(1, page_url)
      .bind_text(2, icon_url)
      .bind_optional_text(3, mime_type)
      .bind_optional_text(4, data_url)
      .bind_int64(5, now);
  return statement->run();
}

Result<std::optional<StoredFavicon>> favicon_for_page(Connection& connection,
                                                      std::string_view page_url) {
  auto statement = Statement::prepare(
      connection, "SELECT icon_url, data_url, mime_type FROM favicons WHERE page_url = ?1");
  if (!statement) return std::move(statement).error();
  statement->bind_text(1, page_url);
  auto stepped = statement->step();
  if (!stepped) return std::move(stepped).error();
  // A page without a row is a success holding an empty optional; errors are kept for failed steps
  // and unreadable columns.
  if (!*stepped) return std::optional<StoredFavicon>();
  auto icon_url = statement->text(0);
  if (!icon_url) return std::move(icon_url).error();
  auto data_url = statement->optional_text(1);
  if (!data_url) return std::move(data_url).error();
  auto mime_type = statement->optional_text(2);
  if (!mime_type) return std::move(mime_type).error();
  return std::optional<StoredFavicon>(StoredFavicon{
      std::move(icon_url).value(), std::move(data_url).value(), std::move(mime_type).value()});
}

std::optional<std::string> image_data_url_media_type(std::string_view favicon) {
  constexpr std::string_view kPrefix = "data:image/";
  if (favicon.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
  // Skipping 5 characters drops "data:" but keeps "image/". Without a ";" or "," the search gives
  // npos and the whole rest is returned: "data:image/svg+xml,x" gives "image/svg+xml", and
  // "data:image/" gives "image/".
  std::string_view rest = favicon.substr(5);
  std::size_t end = rest.find_first_of(";,");
  return std::string(rest.substr(0, end));
}

}  // namespace zelo::database

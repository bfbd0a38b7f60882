#pragma once

// Page favicons in `favicons`: one row per page URL (exact text), never
// deleted. The caller holds the database lock for each call.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "browser_state/database/connection.h"

namespace zelo::database {

// One row of `favicons`.
struct FaviconRecord {
  std::string page_url;
  std::string icon_url;
  std::optional<std::string> mime_type;
  std::optional<std::string> data_url;
  std::int64_t updated_at = 0;

  friend bool operator==(const FaviconRecord&, const FaviconRecord&) = default;
};

// What the favicon lookup gives for a page that has a row.
struct StoredFavicon {
  std::string icon_url;
  std::optional<std::string> data_url;
  std::optional<std::string> mime_type;

  friend bool operator==(const StoredFavicon&, const StoredFavicon&) = default;
};

// Records the icon the favicon fetch found for a page: a new icon address
// replaces the whole row; the same address keeps the stored media type and
// data wherever the new values are absent. The time is always renewed.
Result<void> save_page_favicon(Connection& connection, std::string_view page_url,
                               std::string_view icon_url, const std::optional<std::string>& mime_type,
                               const std::optional<std::string>& data_url);

// The page's row, or nothing when it has none.
Result<std::optional<StoredFavicon>> favicon_for_page(Connection& connection,
                                                      std::string_view page_url);

// The media type of an image data URL ("data:image/png;base64,..." gives
// "image/png"), or nothing when the text does not begin with "data:image/".
std::optional<std::string> image_data_url_media_type(std::string_view favicon);

}  // namespace zelo::database

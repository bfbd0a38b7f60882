#pragma once

// The rules of the tab favicon fetch that need no network and no page: the
// page script that names the icon, what counts as cached or inline, which
// icons may be downloaded, and the stored form of a downloaded image.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "browser_state/database/favicon_store.h"
#include "url/url.h"

namespace zelo::browser {

// The longest icon taken or stored: an inline icon of more bytes is not
// taken, a response body of more bytes is not stored.
inline constexpr std::size_t kMaxFaviconBytes = 524288;

// The script that asks a page for its icon: the resolved href of the first
// <link> whose rel holds "icon" or "shortcut" (any case), else /favicon.ico
// of an http(s) page, else "". Run in the isolated world, so the page
// cannot answer for it.
std::string_view favicon_script();

// True when the page's stored row already has an image for this icon URL
// (the same text, byte for byte).
bool favicon_cache_hit(const std::optional<database::StoredFavicon>& stored,
                       std::string_view icon_url);

// An icon the page carries inline ("data:image/...", at most 524,288 bytes):
// stored as it is.
bool is_inline_icon(std::string_view icon_url);

// The icon URL to download, when both URLs parse, the icon is http(s), has
// the page's origin (scheme, host and port) and carries no user name or
// password; else nothing.
std::optional<url::Url> fetchable_icon_url(std::string_view page_url, std::string_view icon_url);

// The media type of a Content-Type value when it names an image ("image/png"
// from "image/png; charset=utf-8", case kept); nothing for any other type,
// for "IMAGE/PNG", or for a value with bytes outside printable ASCII and tab.
std::optional<std::string> image_media_type(std::string_view content_type);

// "data:<media type>;base64,<body in Base64 with padding>".
std::string image_data_url(std::string_view media_type, std::string_view body);

}  // namespace zelo::browser

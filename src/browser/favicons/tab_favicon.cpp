#include "browser/favicons/tab_favicon.h"

#include <memory>
#include <optional>
#include <utility>

#include "browser/bookmarks/bookmark_service.h"
#include "browser_state/database/favicon_store.h"
#include "browser/favicons/favicon_rules.h"
#include "browser/favicons/icon_download.h"
#include "browser/history/history_service.h"
#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "json/text_reader.h"
#include "menu/bookmark_history_menus.h"
#include "url/address.h"

namespace zelo::browser {
namespace {

struct TabPage {
  std::string url;  // "" when the tab is gone
  bool is_private = false;
};

// Tells the windows of a stored image: the history first, then the
// bookmarks and the menus. Failures change nothing of the answer.
void refresh_after_image(shell::Application& app, const BrowserState& state) {
  refresh_history(app, state);
  (void)reload_bookmarks(app, state);
}

// The page's icon as an image: an inline image as it is, any other icon
// downloaded from the page's own origin; no data URL when there is none.
struct IconImage {
  std::optional<std::string> media_type;
  std::optional<std::string> data_url;
};

Result<IconImage> icon_image(const std::string& page_url, const std::string& icon_url) {
  IconImage image;
  if (is_inline_icon(icon_url)) {
    image.media_type = database::image_data_url_media_type(icon_url);
    image.data_url = icon_url;
  } else if (std::optional<url::Url> fetchable = fetchable_icon_url(page_url, icon_url)) {
    auto downloaded = download_icon(fetchable->serialize());
    if (!downloaded) return std::move(downloaded).error();
    if (*downloaded) {
      image.data_url = image_data_url((*downloaded)->media_type, (*downloaded)->body);
      image.media_type = std::move((*downloaded)->media_type);
    }
  }
  return image;
}

// Steps after the page has named its icon: cache, inline icon, download,
// store, refresh. Runs on a task; the download may take its time limit.
// The answer is the image as a data URL, which the UI shows under its
// content security policy; "" when the page has no image.
Result<std::string> keep_icon(shell::Application& app, const BrowserState& state,
                              const TabPage& page, const std::string& icon_url) {
  if (icon_url.empty() || page.url.empty()) return std::string();
  // Nothing of a private tab is downloaded or kept: only an inline image shows.
  if (page.is_private) return is_inline_icon(icon_url) ? icon_url : std::string();

  // The row is kept under the page URL as history keeps it, without a user
  // name or password; the icon URL is kept without them too.
  const std::string page_url = url::without_credentials(page.url);
  auto stored = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::favicon_for_page(connection, page_url);
  });
  if (!stored) return std::move(stored).error();
  if (favicon_cache_hit(*stored, icon_url)) return *(*stored)->data_url;

  auto image = icon_image(page.url, icon_url);
  if (!image) return std::move(image).error();
  auto saved = database::with_database(*state.database, [&](database::Connection& connection) {
    return database::save_page_favicon(connection, page_url, url::without_credentials(icon_url),
                                       image->media_type, image->data_url);
  });
  if (!saved) return std::move(saved).error();

  if (image->data_url) {
    refresh_after_image(app, state);
  } else {
    (void)menu::rebuild_bookmark_history_menus(app, state);
  }
  return image->data_url.value_or("");
}

}  // namespace

void get_tab_favicon(shell::Application& app, const BrowserState& state,
                     const std::string& caller_label, const std::string& tab_id,
                     FaviconAnswer answer) {
  if (!is_trusted_browser_label(caller_label)) return answer(Error(std::string(kFaviconsOnlyForUi)));
  auto webview = ensure_tab_in_window(app, state, caller_label, tab_id);
  if (!webview) return answer(std::move(webview).error());

  TabPage page;
  {
    auto tabs = state.tabs->lock();
    if (!tabs) return answer(Error(std::string(kBrowserStateUnavailable)));
    for (const records::BrowserTab& tab : **tabs) {
      if (tab.id == tab_id) {
        page = {tab.url, tab.is_private};
        break;
      }
    }
  }

  // The script's value comes back on the main loop; the rest goes on as a
  // task of its own, so no thread waits for the page.
  (*webview)->evaluate_script_with_result(
      std::string(favicon_script()), shell::ScriptWorld::kIsolated,
      [&app, state, page = std::move(page), answer = std::move(answer)](Result<std::string> value) mutable {
        app.tasks().spawn([&app, state, page = std::move(page), answer = std::move(answer),
                           value = std::move(value)]() mutable {
          if (!value) return answer(std::move(value).error());
          auto icon_url = json::read_whole_string(*value);
          if (!icon_url) return answer(std::move(icon_url).error());
          answer(keep_icon(app, state, page, *icon_url));
        });
      });
}

}  // namespace zelo::browser

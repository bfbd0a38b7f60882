#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "browser_state/database/favicon_store.h"
#include "browser/favicons/favicon_rules.h"

namespace zelo::browser {
namespace {

TEST(FaviconRules, TheScriptIsExactlyTheFiveLinesEndedByCrLf) {
  EXPECT_EQ(favicon_script().size(), 247u);
  EXPECT_TRUE(favicon_script().starts_with("(() => {\r\n  const icon = document.querySelector("));
  EXPECT_TRUE(favicon_script().ends_with("})();\r\n"));
}

TEST(FaviconRules, ACacheHitNeedsTheSameIconUrlAndAStoredImage) {
  using database::StoredFavicon;
  struct Case {
    std::optional<StoredFavicon> stored;
    bool hit;
  };
  const std::string icon = "https://a.test/favicon.ico";
  const Case cases[] = {
      {std::nullopt, false},
      {StoredFavicon{icon, "data:image/png;base64,AA==", "image/png"}, true},
      {StoredFavicon{icon, "", std::nullopt}, true},  // an empty stored image still counts
      {StoredFavicon{icon, std::nullopt, std::nullopt}, false},
      {StoredFavicon{"https://a.test/FAVICON.ico", "data:image/png;base64,AA==", std::nullopt}, false},
  };
  for (const Case& c : cases) EXPECT_EQ(favicon_cache_hit(c.stored, icon), c.hit);
}

TEST(FaviconRules, InlineIconsAreImageDataUrlsOfAtMost524288Bytes) {
  auto sized = [](std::size_t size) {
    std::string url = "data:image/png;base64,";
    url.resize(size, 'A');
    return url;
  };
  struct Case {
    std::string icon;
    bool is_inline;
    std::optional<std::string> media_type;
  };
  const Case cases[] = {
      {sized(524288), true, "image/png"},
      {sized(524289), false, "image/png"},
      {"data:image/svg+xml,<svg/>", true, "image/svg+xml"},
      {"data:image/png", true, "image/png"},
      {"data:image/", true, "image/"},
      {"data:text/plain,x", false, std::nullopt},
      {"DATA:image/png,x", false, std::nullopt},
      {"https://a.test/i.png", false, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(is_inline_icon(c.icon), c.is_inline) << c.icon.substr(0, 40);
    EXPECT_EQ(database::image_data_url_media_type(c.icon), c.media_type) << c.icon.substr(0, 40);
  }
}

TEST(FaviconRules, OnlyHttpIconsOfThePagesOwnOriginAreDownloaded) {
  struct Case {
    std::string page;
    std::string icon;
    std::optional<std::string> fetched;
  };
  const Case cases[] = {
      {"http://a.test/page", "http://a.test/favicon.ico", "http://a.test/favicon.ico"},
      {"http://a.test:80/", "http://a.test/i.png", "http://a.test/i.png"},
      {"https://a.test/", "https://a.test:443/x/../i.png", "https://a.test/i.png"},
      {"http://a.test:8080/", "http://a.test:8080/i.png", "http://a.test:8080/i.png"},
      {"http://a.test/", "http://b.test/i.png", std::nullopt},    // another host
      {"http://a.test/", "http://a.test:81/i.png", std::nullopt}, // another port
      {"http://a.test/", "https://a.test/i.png", std::nullopt},   // another scheme
      {"file:///tmp/a.html", "file:///tmp/i.png", std::nullopt},
      {"http://a.test/", "ftp://a.test/i.png", std::nullopt},
      {"http://a.test/", "http://user:secret@a.test/i.png", std::nullopt},
      {"http://a.test/", "not a url", std::nullopt},
      {"not a url", "http://a.test/i.png", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<url::Url> fetchable = fetchable_icon_url(c.page, c.icon);
    EXPECT_EQ(fetchable ? std::optional<std::string>(fetchable->serialize()) : std::nullopt, c.fetched)
        << c.page << " " << c.icon;
  }
}

TEST(FaviconRules, TheMediaTypeComesFromAnImageContentType) {
  struct Case {
    std::string content_type;
    std::optional<std::string> media_type;
  };
  const Case cases[] = {
      {"image/png", "image/png"},
      {" image/png; charset=utf-8", "image/png"},
      {"  image/x-icon  ", "image/x-icon"},
      {"\timage/svg+xml;", "image/svg+xml"},
      {"image/Custom", "image/Custom"},
      {"IMAGE/PNG", std::nullopt},
      {"text/html", std::nullopt},
      {"", std::nullopt},
      {"image/png\x7f", std::nullopt},
      {"image/p\xc3\xa9ng", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(image_media_type(c.content_type), c.media_type) << c.content_type;
}

TEST(FaviconRules, ImagesAreStoredAsBase64DataUrls) {
  // The test vectors of RFC 4648, section 10.
  const std::pair<std::string, std::string> vectors[] = {
      {"", ""},         {"f", "Zg=="},        {"fo", "Zm8="},         {"foo", "Zm9v"},
      {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
  };
  for (const auto& [body, encoded] : vectors) {
    EXPECT_EQ(image_data_url("image/png", body), "data:image/png;base64," + encoded);
  }
  EXPECT_EQ(image_data_url("image/x-icon", std::string("\x00\xff\xfe", 3)), "data:image/x-icon;base64,AP/+");
}

}  // namespace
}  // namespace zelo::browser

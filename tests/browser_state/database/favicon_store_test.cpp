/*
 * Pins how a page's icon row is written, replaced and read back, and which data URLs yield an
 * image media type. The fixture tests change the favicons table through save_page_favicon or plain
 * SQL, then look at it through favicon_for_page or through shell(), which does not use the store's
 * own read. A page address owns one row, so a second save for it updates that row.
 */
#include <gtest/gtest.h>

#include "browser_state/database/favicon_store.h"
#include "database_fixture.h"

namespace zelo::database {
namespace {

using FaviconStoreTest = testing_support::DatabaseTest;
using Text = std::optional<std::string>;

TEST_F(FaviconStoreTest, PageFaviconUpsertRules) {
  REQUIRE_SQLITE3_SHELL();
  const std::string page = "https://p.example/";
  struct Save {
    std::string icon;
    Text mime;
    Text data;
  };
  struct Case {
    const char* name;
    std::vector<Save> saves;
    std::string expected;  // icon_url|mime_type|data_url
  } cases[] = {
      {"first save", {{"i1", "image/png", "data:A"}}, "i1|image/png|data:A"},
      {"same address without data keeps it",
       {{"i1", "image/png", "data:A"}, {"i1", std::nullopt, std::nullopt}}, "i1|image/png|data:A"},
      {"another address without data clears it",
       {{"i1", "image/png", "data:A"}, {"i2", std::nullopt, std::nullopt}}, "i2|-|-"},
      {"same address, new data, no media type",
       {{"i1", "image/png", "data:A"}, {"i1", std::nullopt, "data:B"}}, "i1|image/png|data:B"},
      {"address differing in case counts as another",
       {{"i1", "image/png", "data:A"}, {"I1", std::nullopt, std::nullopt}}, "I1|-|-"},
  };
  for (const Case& c : cases) {
    // All cases save under the same page address, so a leftover row would count as an earlier save
    // of the next case.
    exec("DELETE FROM favicons;");
    for (const Save& save : c.saves) {
      auto done = save_page_favicon(db(), page, save.icon, save.mime, save.data);
      ASSERT_TRUE(done.ok()) << done.message();
    }
    // The query has no WHERE clause, so a second row for the page would add a line and fail. NULL
    // prints as '-', which keeps it apart from an empty string.
    EXPECT_EQ(shell("SELECT icon_url, ifnull(mime_type,'-'), ifnull(data_url,'-') FROM favicons;"),
              c.expected + "\n")
        << c.name;
  }
}

TEST_F(FaviconStoreTest, LookupAndSeparatePages) {
  EXPECT_EQ(*favicon_for_page(db(), "https://p.example/"), std::nullopt);
  ASSERT_TRUE(save_page_favicon(db(), "https://p.example/", "i", std::nullopt, std::nullopt).ok());
  ASSERT_TRUE(save_page_favicon(db(), "https://P.example/", "j", "image/png", "data:x").ok());
  ASSERT_TRUE(save_page_favicon(db(), "https://p.example", "k", std::nullopt, std::nullopt).ok());
  auto found = favicon_for_page(db(), "https://p.example/");
  ASSERT_TRUE(found.ok());
  EXPECT_EQ(*found, (StoredFavicon{"i", std::nullopt, std::nullopt}));
  // The first star opens the Result, the second the optional. StoredFavicon lists the data before
  // the media type, the reverse of the save call's argument order.
  EXPECT_EQ(**favicon_for_page(db(), "https://P.example/"), (StoredFavicon{"j", "data:x", "image/png"}));
  EXPECT_EQ(shell("SELECT count(*) FROM favicons;"), "3\n");
}

TEST_F(FaviconStoreTest, UpdatedAtIsRenewedByEverySave) {
  // The row differs from the coming save only in its old time 5, so the save must renew updated_at
  // even when the icon stays the same.
  exec("INSERT INTO favicons VALUES ('https://p.example/', 'i', NULL, NULL, 5);");
  ASSERT_TRUE(save_page_favicon(db(), "https://p.example/", "i", std::nullopt, std::nullopt).ok());
  auto now = unix_seconds_now();
  auto stored = std::stoll(shell("SELECT updated_at FROM favicons;"));
  EXPECT_GE(stored, now - 5);
  EXPECT_LE(stored, now);
}

// The type is what follows "data:" up to a ';' or ',' or the end. The prefix is case-sensitive and
// needs the slash, but the subtype may be empty.
TEST(ImageDataUrlMediaType, Table) {
  EXPECT_EQ(image_data_url_media_type("data:image/png;base64,AA"), "image/png");
  EXPECT_EQ(image_data_url_media_type("data:image/svg+xml,%3Csvg"), "image/svg+xml");
  EXPECT_EQ(image_data_url_media_type("data:image/"), "image/");
  EXPECT_EQ(image_data_url_media_type("data:image/x"), "image/x");
  EXPECT_EQ(image_data_url_media_type("data:image"), std::nullopt);
  EXPECT_EQ(image_data_url_media_type("data:text/plain,x"), std::nullopt);
  EXPECT_EQ(image_data_url_media_type("Data:image/png,x"), std::nullopt);
}

}  // namespace
}  // namespace zelo::database

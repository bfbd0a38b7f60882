#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "browser/favicons/icon_download.h"
#include "local_http_server.h"

namespace zelo::browser {
namespace {

using testing_support::LocalHttpServer;
using namespace std::chrono_literals;

std::string ok_with(const std::string& headers, const std::string& body) {
  return LocalHttpServer::response("200 OK", headers, body);
}

// Every path of the server is one case.
std::optional<std::string> answer(const std::string& path) {
  const std::string png = "\x89PNG\r\n";
  if (path == "/png") return ok_with("Content-Type: image/png\r\n", png);
  if (path == "/charset") return ok_with("Content-Type: image/png; charset=utf-8\r\n", png);
  if (path == "/spaces") return ok_with("Content-Type:   image/x-icon  \r\n", png);
  if (path == "/two-types") {
    return ok_with("Content-Type: image/gif\r\nContent-Type: text/plain\r\n", png);
  }
  if (path == "/no-type") return ok_with("", png);
  if (path == "/upper") return ok_with("Content-Type: IMAGE/PNG\r\n", png);
  if (path == "/html") return ok_with("Content-Type: text/html\r\n", "<p>");
  if (path == "/redirect") {
    return LocalHttpServer::response("301 Moved Permanently",
                                     "Location: /png\r\nContent-Type: image/png\r\n", png);
  }
  if (path == "/redirect-to-file") {
    return LocalHttpServer::response("302 Found", "Location: file:///etc/hostname\r\n", "");
  }
  if (path == "/no-content") return LocalHttpServer::response("204 No Content", "Content-Type: image/png\r\n", "");
  if (path == "/missing") return LocalHttpServer::response("404 Not Found", "Content-Type: image/png\r\n", png);
  if (path == "/empty") return ok_with("Content-Type: image/png\r\n", "");
  if (path == "/largest") return ok_with("Content-Type: image/png\r\n", std::string(524288, 'x'));
  if (path == "/declared-too-long") {
    // Announces one byte too many and never sends the body.
    return "HTTP/1.1 200 OK\r\nContent-Type: image/png\r\nContent-Length: 524289\r\n\r\n";
  }
  if (path == "/undeclared-too-long") {
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Type: image/png\r\n\r\n" +
           std::string(524289, 'x');
  }
  if (path == "/never") return std::nullopt;
  return LocalHttpServer::response("404 Not Found", "", "");
}

class IconDownloadTest : public testing::Test {
 protected:
  Result<std::optional<IconImage>> download(const std::string& path,
                                            std::chrono::milliseconds limit = kIconDownloadTimeLimit) {
    return download_icon(server_.origin() + path, limit);
  }

  LocalHttpServer server_{answer};
};

TEST_F(IconDownloadTest, AnImageResponseGivesItsMediaTypeAndBody) {
  struct Case {
    std::string path;
    std::string media_type;
  };
  const Case cases[] = {{"/png", "image/png"},
                        {"/charset", "image/png"},
                        {"/spaces", "image/x-icon"},
                        {"/two-types", "image/gif"}};
  for (const Case& c : cases) {
    auto image = download(c.path);
    ASSERT_TRUE(image.ok()) << c.path;
    ASSERT_TRUE(image->has_value()) << c.path;
    EXPECT_EQ((*image)->media_type, c.media_type) << c.path;
    EXPECT_EQ((*image)->body, "\x89PNG\r\n") << c.path;
  }
  auto largest = download("/largest");
  ASSERT_TRUE(largest.ok() && largest->has_value());
  EXPECT_EQ((*largest)->body.size(), 524288u);
}

TEST_F(IconDownloadTest, EveryOtherOutcomeGivesNoImage) {
  for (std::string path : {"/no-type", "/upper", "/html", "/redirect", "/redirect-to-file",
                           "/no-content", "/missing", "/empty", "/declared-too-long",
                           "/undeclared-too-long"}) {
    auto image = download(path);
    ASSERT_TRUE(image.ok()) << path;
    EXPECT_FALSE(image->has_value()) << path;
  }
  // No redirect was followed.
  for (const std::string& request : server_.requests()) {
    EXPECT_TRUE(request.find("/png ") == std::string::npos) << request;
  }
}

TEST_F(IconDownloadTest, AServerThatNeverAnswersEndsAtTheTimeLimit) {
  const auto started = std::chrono::steady_clock::now();
  auto image = download("/never", 500ms);
  const auto took = std::chrono::steady_clock::now() - started;
  ASSERT_TRUE(image.ok());
  EXPECT_FALSE(image->has_value());
  EXPECT_GE(took, 450ms);
  EXPECT_LT(took, 3s);
  EXPECT_EQ(kIconDownloadTimeLimit, 4000ms);
}

TEST_F(IconDownloadTest, TheRequestGoesToExactlyTheGivenUrl) {
  (void)download("/icons/a%20b.png?v=1&w=%E2%9C%93");
  ASSERT_EQ(server_.requests().size(), 1u);
  EXPECT_EQ(server_.requests()[0], "GET /icons/a%20b.png?v=1&w=%E2%9C%93 HTTP/1.1");
}

TEST_F(IconDownloadTest, OtherSchemesAndPlainTextTlsGiveNoImage) {
  for (std::string url : {std::string("file:///etc/hostname"), std::string("ftp://127.0.0.1/x"),
                          "https://127.0.0.1:" + std::to_string(server_.port()) + "/png"}) {
    auto image = download_icon(url, 2s);
    ASSERT_TRUE(image.ok()) << url;
    EXPECT_FALSE(image->has_value()) << url;
  }
}

}  // namespace
}  // namespace zelo::browser

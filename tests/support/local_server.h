#pragma once

// Web pages for tests that drive the real WebKit: a libsoup server on
// 127.0.0.1 on a free port, serving the test's own pages. "/slow" sends its
// headers and a first part and then nothing, so its load never finishes;
// any other path the test did not give is a 404.

#include <gtest/gtest.h>
#include <libsoup/soup.h>

#include <map>
#include <string>

namespace zelo::testing_support {

class LocalServer {
 public:
  // Path -> HTML.
  using Pages = std::map<std::string, std::string>;

  explicit LocalServer(Pages pages) : pages_(std::move(pages)), server_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(server_, nullptr, &LocalServer::serve, this, nullptr);
    GError* error = nullptr;
    if (!soup_server_listen_local(server_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &error)) {
      ADD_FAILURE() << "no local server: " << (error != nullptr ? error->message : "?");
      g_clear_error(&error);
      return;
    }
    GSList* uris = soup_server_get_uris(server_);
    origin_ = "http://127.0.0.1:" + std::to_string(g_uri_get_port(static_cast<GUri*>(uris->data)));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~LocalServer() {
    soup_server_disconnect(server_);
    g_object_unref(server_);
  }
  LocalServer(const LocalServer&) = delete;
  LocalServer& operator=(const LocalServer&) = delete;

  std::string url(const std::string& path) const { return origin_ + path; }

 private:
  static void serve(SoupServer*, SoupServerMessage* message, const char* path, GHashTable*, gpointer data) {
    const auto& pages = static_cast<LocalServer*>(data)->pages_;
    if (std::string(path) == "/slow") {
      soup_server_message_set_status(message, 200, nullptr);
      soup_message_headers_set_encoding(soup_server_message_get_response_headers(message),
                                        SOUP_ENCODING_CHUNKED);
      soup_message_headers_set_content_type(soup_server_message_get_response_headers(message),
                                            "text/html", nullptr);
      SoupMessageBody* body = soup_server_message_get_response_body(message);
      soup_message_body_append(body, SOUP_MEMORY_STATIC, "<title>Slow</title>", 19);
      return;
    }
    auto page = pages.find(path);
    if (page == pages.end()) {
      soup_server_message_set_status(message, 404, nullptr);
      return;
    }
    soup_server_message_set_status(message, 200, nullptr);
    soup_server_message_set_response(message, "text/html", SOUP_MEMORY_COPY, page->second.data(),
                                     page->second.size());
  }

  Pages pages_;
  SoupServer* server_;
  std::string origin_;
};

}  // namespace zelo::testing_support

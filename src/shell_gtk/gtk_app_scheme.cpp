// The application's own content under its custom URI scheme, served from
// the embedded front end.

#define G_LOG_DOMAIN "zelo-shell"

#include <libsoup/soup.h>

#include "shell/app_origin.h"
#include "shell_gtk/asset_server.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

constexpr const char* kAppScheme = "zelo";

// Answers one request on the scheme. The answer starts as a 404, so a URL that is refused ends the
// same way as a path with no asset: the request finishes with an error and the page sees a failed
// load.
void on_app_scheme_request(WebKitURISchemeRequest* request, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  const char* uri = webkit_uri_scheme_request_get_uri(request);
  AssetResponse answer;
  answer.status = 404;
  if (state->context != nullptr && uri != nullptr && is_app_content_url(uri)) {
    const char* path = webkit_uri_scheme_request_get_path(request);
    answer = serve_asset(state->context->assets, path != nullptr ? path : "/",
                                 state->context->content_security_policy);
  }
  g_debug("request %s: %d %s", uri != nullptr ? uri : "", answer.status, answer.path.c_str());
  if (answer.status != 200) {
    GError* error = g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "Not found");
    webkit_uri_scheme_request_finish_error(request, error);
    g_error_free(error);
    return;
  }
  const auto size = static_cast<gint64>(answer.body.size());
  // The stream is read after this handler returns, so the body moves into a heap string that the
  // GBytes borrows and deletes with its last reference. The size is taken first, since the move
  // empties the body.
  auto* body = new std::string(std::move(answer.body));
  GBytes* bytes = g_bytes_new_with_free_func(body->data(), body->size(),
                                             +[](gpointer data) { delete static_cast<std::string*>(data); },
                                             body);
  GInputStream* stream = g_memory_input_stream_new_from_bytes(bytes);
  // The stream holds its own reference to the bytes, as the response does to the stream below.
  g_bytes_unref(bytes);
  WebKitURISchemeResponse* response = webkit_uri_scheme_response_new(stream, size);
  g_object_unref(stream);
  webkit_uri_scheme_response_set_status(response, 200, nullptr);
  webkit_uri_scheme_response_set_content_type(response, answer.content_type.c_str());
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  soup_message_headers_append(headers, "Content-Type", answer.content_type.c_str());
  if (!answer.content_security_policy.empty()) {
    soup_message_headers_append(headers, "Content-Security-Policy",
                                answer.content_security_policy.c_str());
  }
  // The response takes over the headers, so they are not released here.
  webkit_uri_scheme_response_set_http_headers(response, headers);
  webkit_uri_scheme_request_finish_with_response(request, response);
  g_object_unref(response);
}

}  // namespace

// Registers the handler with the default web context. `state` is passed as a bare pointer with no
// destroy function, so it must outlive every request the context can still deliver.
void register_app_scheme(GtkShell::State* state) {
  WebKitWebContext* web_context = webkit_web_context_get_default();
  webkit_web_context_register_uri_scheme(web_context, kAppScheme, on_app_scheme_request, state,
                                         nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(web_context);
  // Secure: the UI is a secure context. (Registered as local too, WebKit
  // refuses the page's own module script and fetches.)
  webkit_security_manager_register_uri_scheme_as_secure(security, kAppScheme);
  // The engine lets CORS requests reach only schemes registered for them.
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, kAppScheme);
}

}  // namespace zelo::shell::gtk

// Clearing what websites stored in a webview's network session.

#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

using ClearDone = std::function<void(Result<void>)>;

// Caches hold only copies of what sites sent, and the engine refuses to list
// them by site while another listing runs (each tab asks for one), so they
// are dropped whole.
constexpr auto kCaches =
    static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_MEMORY_CACHE | WEBKIT_WEBSITE_DATA_DISK_CACHE);
constexpr auto kStoredBySite = static_cast<WebKitWebsiteDataTypes>(WEBKIT_WEBSITE_DATA_ALL & ~kCaches);

// Answers the request once, with the engine's error if there is one.
bool report_failure(GError* error, gpointer data) {
  if (error == nullptr) return false;
  std::unique_ptr<ClearDone> done(static_cast<ClearDone*>(data));
  std::string message = error->message;
  g_error_free(error);
  (*done)(Error(std::move(message)));
  return true;
}

void finish_clearing(GObject* source, GAsyncResult* result, gpointer data) {
  GError* error = nullptr;
  webkit_website_data_manager_remove_finish(WEBKIT_WEBSITE_DATA_MANAGER(source), result, &error);
  if (report_failure(error, data)) return;
  std::unique_ptr<ClearDone> done(static_cast<ClearDone*>(data));
  (*done)(Result<void>());
}

// The engine lists stored website data by site (http(s) hosts, local
// files); the application's own origin is no website, so the UI's storage
// (its tab tree, pinned tabs, names and preferences) is never among them.
void remove_listed_sites(GObject* source, GAsyncResult* result, gpointer data) {
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
  GError* error = nullptr;
  GList* records = webkit_website_data_manager_fetch_finish(manager, result, &error);
  if (report_failure(error, data)) return;
  if (records == nullptr) {
    std::unique_ptr<ClearDone> done(static_cast<ClearDone*>(data));
    (*done)(Result<void>());
    return;
  }
  webkit_website_data_manager_remove(manager, kStoredBySite, records, nullptr, finish_clearing, data);
  g_list_free_full(records, reinterpret_cast<GDestroyNotify>(webkit_website_data_unref));
}

void list_sites(GObject* source, GAsyncResult* result, gpointer data) {
  auto* manager = WEBKIT_WEBSITE_DATA_MANAGER(source);
  GError* error = nullptr;
  webkit_website_data_manager_clear_finish(manager, result, &error);
  if (report_failure(error, data)) return;
  webkit_website_data_manager_fetch(manager, kStoredBySite, nullptr, remove_listed_sites, data);
}

}  // namespace

void GtkWebviewImpl::clear_browsing_data(std::function<void(Result<void>)> on_done) {
  auto self = shared_from_this();
  auto shell = shell_.lock();
  if (!shell) {
    on_done(closing_error());
    return;
  }
  shell->main.post([self, shell, on_done = std::move(on_done)]() mutable {
    WebKitNetworkSession* session = self->private_ ? shell->private_session : shell->session;
    WebKitWebsiteDataManager* manager = webkit_network_session_get_website_data_manager(session);
    webkit_website_data_manager_clear(manager, kCaches, 0, nullptr, list_sites,
                                      new ClearDone(std::move(on_done)));
  });
}

}  // namespace zelo::shell::gtk

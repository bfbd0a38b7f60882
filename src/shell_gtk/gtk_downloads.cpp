// Downloads: each one goes to the webview that started it, which asks its
// download hook where to save it and reports its progress and its end.

#define G_LOG_DOMAIN "zelo-shell"

#include <atomic>

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// Progress reaches the hook at most this often per download; the last
// progress before a pause is always reported.
constexpr gint64 kProgressIntervalUs = 250 * 1000;

// One download of a webview, from its start to its end. It keeps the webview
// (and so its hooks) until the download ends, also when the tab closes first.
struct TrackedDownload {
  std::shared_ptr<GtkWebviewImpl> webview;
  WebKitDownload* download;  // owns this record
  std::uint64_t id;
  std::string url;
  bool ended = false;
  gint64 last_progress_us = 0;
  guint progress_timer = 0;

  ~TrackedDownload() {
    if (progress_timer != 0) g_source_remove(progress_timer);
  }
};

gboolean on_download_destination(WebKitDownload* download, gchar*, gpointer data) {
  auto* tracked = static_cast<TrackedDownload*>(data);
  DownloadEvent event{DownloadEvent::Kind::kRequested, tracked->id, tracked->url};
  if (!tracked->webview->download_hook(event) || event.destination.empty()) {
    tracked->ended = true;
    webkit_download_cancel(download);
    return TRUE;
  }
  webkit_download_set_allow_overwrite(download, FALSE);
  webkit_download_set_destination(download, event.destination.c_str());
  return TRUE;
}

void report_progress(TrackedDownload* tracked) {
  tracked->last_progress_us = g_get_monotonic_time();
  DownloadEvent event{DownloadEvent::Kind::kProgress, tracked->id, tracked->url};
  event.received_bytes = webkit_download_get_received_data_length(tracked->download);
  tracked->webview->download_hook(event);
}

void on_download_received_data(WebKitDownload*, guint64, gpointer data) {
  auto* tracked = static_cast<TrackedDownload*>(data);
  if (tracked->ended || tracked->progress_timer != 0) return;
  const gint64 due = tracked->last_progress_us + kProgressIntervalUs;
  const gint64 now = g_get_monotonic_time();
  if (now >= due) {
    report_progress(tracked);
    return;
  }
  tracked->progress_timer = g_timeout_add(
      static_cast<guint>((due - now + 999) / 1000),
      +[](gpointer data) -> gboolean {
        auto* tracked = static_cast<TrackedDownload*>(data);
        tracked->progress_timer = 0;
        if (!tracked->ended) report_progress(tracked);
        return G_SOURCE_REMOVE;
      },
      tracked);
}

// WebKit reports "failed" and then "finished" for a failed download: the
// first of them is the end.
void end_download(WebKitDownload* download, TrackedDownload* tracked, bool success) {
  if (tracked->ended) return;
  tracked->ended = true;
  const char* destination = webkit_download_get_destination(download);
  DownloadEvent event{.kind = DownloadEvent::Kind::kFinished,
                      .id = tracked->id,
                      .url = tracked->url,
                      .destination = destination != nullptr ? destination : "",
                      .success = success};
  tracked->webview->download_hook(event);
}

void on_download_failed(WebKitDownload* download, GError*, gpointer data) {
  end_download(download, static_cast<TrackedDownload*>(data), false);
}

void on_download_finished(WebKitDownload* download, gpointer data) {
  end_download(download, static_cast<TrackedDownload*>(data), true);
}

void delete_tracked_download(gpointer data) { delete static_cast<TrackedDownload*>(data); }

}  // namespace

// A download of either network session: the webview that started it takes
// it, unless that is a UI webview or no webview of the shell.
void on_session_download_started(WebKitNetworkSession*, WebKitDownload* download, gpointer data) {
  auto* state = static_cast<GtkShell::State*>(data);
  WebKitWebView* view = webkit_download_get_web_view(download);
  std::shared_ptr<GtkWebviewImpl> owner;
  {
    std::lock_guard lock(state->mutex);
    for (const auto& [label, webview] : state->webviews) {
      if (webview->view() == view) owner = webview;
    }
  }
  if (owner && !owner->is_ui()) {
    owner->on_download_started(download);
  } else {
    webkit_download_cancel(download);
  }
}

bool GtkWebviewImpl::download_hook(DownloadEvent& event) {
  return hooks_.download ? hooks_.download(*this, event) : false;
}

void GtkWebviewImpl::on_download_started(WebKitDownload* download) {
  if (!hooks_.download) {
    webkit_download_cancel(download);
    return;
  }
  static std::atomic<std::uint64_t> next_id{0};
  WebKitURIRequest* request = webkit_download_get_request(download);
  const char* uri = request != nullptr ? webkit_uri_request_get_uri(request) : nullptr;
  auto* tracked = new TrackedDownload{shared_from_this(), download, ++next_id, uri != nullptr ? uri : ""};
  g_object_set_data_full(G_OBJECT(download), "zelo-download", tracked, delete_tracked_download);
  g_signal_connect(download, "decide-destination", G_CALLBACK(on_download_destination), tracked);
  g_signal_connect(download, "received-data", G_CALLBACK(on_download_received_data), tracked);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), tracked);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), tracked);
}

}  // namespace zelo::shell::gtk

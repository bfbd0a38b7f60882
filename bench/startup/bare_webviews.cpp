// The baseline of the start-up benchmark: a minimal GTK 4 + WebKitGTK
// program with one window and one plain webview per URL. The first webview
// fills the window; the others are parked far off screen, the way the
// browser keeps the tabs that are not shown. Prints "shown loaded" on
// standard output once the page of the first webview has finished loading
// and "loaded <count>" once every page has, then runs until it is ended.
//   zelo_bare_webviews WIDTH HEIGHT URL...

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr int kParked = 20000;

struct Pages {
  int total = 0;
  int loaded = 0;
  int width = 0;
  int height = 0;
  GtkWidget* shown = nullptr;
};

gboolean place(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation, gpointer data) {
  const auto* pages = static_cast<Pages*>(data);
  const int at = child == pages->shown ? 0 : kParked;
  *allocation = GdkRectangle{at, at, pages->width, pages->height};
  return TRUE;
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  auto* pages = static_cast<Pages*>(data);
  if (GTK_WIDGET(view) == pages->shown) {
    std::printf("shown loaded\n");
    std::fflush(stdout);
  }
  if (++pages->loaded == pages->total) {
    std::printf("loaded %d\n", pages->total);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT URL...\n", argv[0]);
    return 2;
  }
  gtk_init();
  Pages pages{argc - 3, 0, std::atoi(argv[1]), std::atoi(argv[2]), nullptr};

  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, pages.width, pages.height);
  GtkOverlay* overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_overlay_set_child(overlay, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(place), &pages);
  gtk_window_set_child(window, GTK_WIDGET(overlay));

  for (int i = 3; i < argc; ++i) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    if (pages.shown == nullptr) pages.shown = GTK_WIDGET(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &pages);
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(view));
    webkit_web_view_load_uri(view, argv[i]);
  }
  gtk_window_present(window);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

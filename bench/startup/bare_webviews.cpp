// The baseline of the start-up benchmark: a minimal GTK 4 + WebKitGTK
// program with one window and one plain webview per URL. The first webview
// fills the window; the others are parked far off screen, the way the
// browser keeps the tabs that are not shown. Prints "shown loaded" on
// standard output once the page of the first webview has finished loading
// and "loaded <count>" once every page has, then runs until it is ended.
// With --shown-first the other pages start together once the shown page has
// loaded, the order in which the browser restores its tabs; otherwise every
// page starts at once.
//   zelo_bare_webviews [--shown-first] WIDTH HEIGHT URL...

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kParked = 20000;

struct Pages {
  int total = 0;
  int loaded = 0;
  int width = 0;
  int height = 0;
  GtkWidget* shown = nullptr;
  // The pages still to start once the shown one has loaded.
  std::vector<std::pair<WebKitWebView*, std::string>> after_shown;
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
    for (const auto& [waiting, url] : pages->after_shown) webkit_web_view_load_uri(waiting, url.c_str());
    pages->after_shown.clear();
  }
  if (++pages->loaded == pages->total) {
    std::printf("loaded %d\n", pages->total);
    std::fflush(stdout);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool shown_first = argc > 1 && std::strcmp(argv[1], "--shown-first") == 0;
  const int first = shown_first ? 2 : 1;
  if (argc < first + 3) {
    std::fprintf(stderr, "usage: %s [--shown-first] WIDTH HEIGHT URL...\n", argv[0]);
    return 2;
  }
  gtk_init();
  Pages pages{argc - first - 2, 0, std::atoi(argv[first]), std::atoi(argv[first + 1]), nullptr, {}};

  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, pages.width, pages.height);
  GtkOverlay* overlay = GTK_OVERLAY(gtk_overlay_new());
  gtk_overlay_set_child(overlay, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  g_signal_connect(overlay, "get-child-position", G_CALLBACK(place), &pages);
  gtk_window_set_child(window, GTK_WIDGET(overlay));

  for (int i = first + 2; i < argc; ++i) {
    WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
    const bool shown = pages.shown == nullptr;
    if (shown) pages.shown = GTK_WIDGET(view);
    g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &pages);
    gtk_overlay_add_overlay(overlay, GTK_WIDGET(view));
    if (shown_first && !shown) {
      pages.after_shown.emplace_back(view, argv[i]);
    } else {
      webkit_web_view_load_uri(view, argv[i]);
    }
  }
  gtk_window_present(window);

  GMainLoop* loop = g_main_loop_new(nullptr, FALSE);
  g_main_loop_run(loop);
  return 0;
}

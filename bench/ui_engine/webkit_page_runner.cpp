// Runs one measurement of the front-end benchmarks (ui/bench/inWebKit.mjs) in
// a WebKitGTK webview, the engine the browser ships: opens a window of the
// given size, adds the script in INIT_FILE to run in the page before any of
// its own scripts (the fake back end), loads URL, and once the page has
// loaded calls the body of an async function read from MEASURE_FILE. Prints
// the function's answer as JSON on standard output and exits 0, or prints
// the error on standard error and exits 1. The page is painted as the browser
// paints its own pages, without compositing layers.
//   zelo_webkit_page_runner WIDTH HEIGHT URL INIT_FILE MEASURE_FILE

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <cstdio>
#include <cstdlib>

namespace {

struct Run {
  GMainLoop* loop = nullptr;
  const char* measure = nullptr;
  int status = 1;
};

void on_measured(GObject* view, GAsyncResult* result, gpointer data) {
  auto* run = static_cast<Run*>(data);
  GError* error = nullptr;
  JSCValue* value = webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(view), result, &error);
  if (value == nullptr) {
    std::fprintf(stderr, "the measurement failed: %s\n", error->message);
    g_error_free(error);
  } else {
    char* json = jsc_value_to_json(value, 0);
    std::printf("%s\n", json != nullptr ? json : "null");
    std::fflush(stdout);
    g_free(json);
    g_object_unref(value);
    run->status = 0;
  }
  g_main_loop_quit(run->loop);
}

void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer data) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), data);
  auto* run = static_cast<Run*>(data);
  webkit_web_view_call_async_javascript_function(view, run->measure, -1, nullptr, nullptr, nullptr, nullptr,
                                                 on_measured, run);
}

gboolean on_load_failed(WebKitWebView*, WebKitLoadEvent, gchar* uri, GError* error, gpointer data) {
  std::fprintf(stderr, "loading %s failed: %s\n", uri, error->message);
  g_main_loop_quit(static_cast<Run*>(data)->loop);
  return FALSE;
}

char* read_file(const char* path) {
  char* contents = nullptr;
  GError* error = nullptr;
  if (!g_file_get_contents(path, &contents, nullptr, &error)) {
    std::fprintf(stderr, "%s\n", error->message);
    g_error_free(error);
    std::exit(2);
  }
  return contents;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: %s WIDTH HEIGHT URL INIT_FILE MEASURE_FILE\n", argv[0]);
    return 2;
  }
  gtk_init();
  char* init = read_file(argv[4]);
  char* measure = read_file(argv[5]);
  Run run{g_main_loop_new(nullptr, FALSE), measure, 1};

  WebKitUserContentManager* content = webkit_user_content_manager_new();
  WebKitUserScript* script =
      webkit_user_script_new(init, WEBKIT_USER_CONTENT_INJECT_TOP_FRAME, WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                             nullptr, nullptr);
  webkit_user_content_manager_add_script(content, script);
  webkit_user_script_unref(script);
  auto* view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "user-content-manager", content, nullptr));
  g_object_unref(content);
  // Painted as the browser paints its own pages: without compositing layers.
  webkit_settings_set_hardware_acceleration_policy(webkit_web_view_get_settings(view),
                                                   WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);

  GtkWindow* window = GTK_WINDOW(gtk_window_new());
  gtk_window_set_default_size(window, std::atoi(argv[1]), std::atoi(argv[2]));
  gtk_window_set_child(window, GTK_WIDGET(view));
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), &run);
  g_signal_connect(view, "load-failed", G_CALLBACK(on_load_failed), &run);
  gtk_window_present(window);
  webkit_web_view_load_uri(view, argv[3]);

  g_main_loop_run(run.loop);
  gtk_window_destroy(window);
  g_main_loop_unref(run.loop);
  g_free(init);
  g_free(measure);
  return run.status;
}

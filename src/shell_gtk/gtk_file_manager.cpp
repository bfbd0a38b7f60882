// Revealing a file: the desktop's file manager is asked over D-Bus to show
// it selected; without one the folder is opened with its default handler.
// The path travels as a file URI in a D-Bus message or to GIO, never through
// a command line.

#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

constexpr const char* kFileManagerName = "org.freedesktop.FileManager1";
constexpr const char* kFileManagerPath = "/org/freedesktop/FileManager1";
// After this the call fails and the folder is opened instead, so a hung file manager delays the
// user by five seconds at most.
constexpr int kFileManagerTimeoutMs = 5000;

// One request on its way through the asynchronous steps. Each step releases it into the callback's
// data pointer and the callback takes it back into a unique_ptr, so it has one owner at a time and
// `done` is called once, on whichever path ends it.
struct Reveal {
  std::filesystem::path path;
  std::function<void(Result<void>)> done;
};

// Last resort: for "/home/me/a.txt" it opens "/home/me", without selecting the file. Its result is
// final and goes to `done`, error included.
void open_folder_instead(std::unique_ptr<Reveal> reveal) {
  GFile* folder = g_file_new_for_path(reveal->path.parent_path().c_str());
  gchar* uri = g_file_get_uri(folder);
  g_object_unref(folder);
  g_app_info_launch_default_for_uri_async(
      uri, nullptr, nullptr,
      +[](GObject*, GAsyncResult* result, gpointer data) {
        std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
        GError* error = nullptr;
        if (g_app_info_launch_default_for_uri_finish(result, &error)) {
          reveal->done(Result<void>());
          return;
        }
        std::string message = error != nullptr ? error->message : "The folder could not be opened";
        g_clear_error(&error);
        reveal->done(Error(std::move(message)));
      },
      reveal.release());
  g_free(uri);
}

// Connects to the session bus, then asks the file manager; a failure at either step hands the same
// request to open_folder_instead.
void reveal_in_file_manager(const std::filesystem::path& path, std::function<void(Result<void>)> done) {
  auto reveal = std::make_unique<Reveal>(Reveal{path, std::move(done)});
  g_bus_get(G_BUS_TYPE_SESSION, nullptr,
            +[](GObject*, GAsyncResult* result, gpointer data) {
              std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
              // The error is not asked for, since having no bus only means taking the fallback.
              GDBusConnection* bus = g_bus_get_finish(result, nullptr);
              if (bus == nullptr) {
                open_folder_instead(std::move(reveal));
                return;
              }
              GFile* file = g_file_new_for_path(reveal->path.c_str());
              gchar* uri = g_file_get_uri(file);
              g_object_unref(file);
              const gchar* uris[] = {uri, nullptr};
              // The interface has the same name as the service, hence the constant twice. "^as"
              // reads the null-terminated array and copies its strings, so `uri` can be freed
              // while the call is pending.
              g_dbus_connection_call(
                  bus, kFileManagerName, kFileManagerPath, kFileManagerName, "ShowItems",
                  g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE,
                  kFileManagerTimeoutMs, nullptr,
                  +[](GObject* source, GAsyncResult* result, gpointer data) {
                    std::unique_ptr<Reveal> reveal(static_cast<Reveal*>(data));
                    GError* error = nullptr;
                    GVariant* reply =
                        g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
                    // Any reply counts as success; its content is not read.
                    if (reply != nullptr) {
                      g_variant_unref(reply);
                      reveal->done(Result<void>());
                      return;
                    }
                    g_debug("no file manager showed the file: %s",
                            error != nullptr ? error->message : "no answer");
                    g_clear_error(&error);
                    open_folder_instead(std::move(reveal));
                  },
                  reveal.release());
              g_free(uri);
              // The pending call keeps its own reference to the connection.
              g_object_unref(bus);
            },
            reveal.release());
}

}  // namespace

void GtkShell::reveal_file(const std::filesystem::path& path, std::function<void(Result<void>)> done) {
  // The path is captured by value, because the caller's reference may be gone when the task runs.
  state_->main.post([path, done = std::move(done)]() mutable { reveal_in_file_manager(path, std::move(done)); });
}

}  // namespace zelo::shell::gtk

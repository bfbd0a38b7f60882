// Native dialogs: file choosers for opening and saving, and the message
// boxes that answer the UI's own alert() and confirm().

#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// Adds each filter to the chooser in the order given, each under its own name.
void add_filters(GtkFileChooser* chooser, const std::vector<FileFilter>& filters) {
  for (const FileFilter& filter : filters) {
    GtkFileFilter* native = gtk_file_filter_new();
    gtk_file_filter_set_name(native, valid_utf8(filter.name).c_str());
    for (const std::string& extension : filter.extensions) {
      if (extension == "*") {
        // A suffix asks for a dot and that ending, so "*" goes in as a pattern, which also matches
        // names without an extension.
        gtk_file_filter_add_pattern(native, "*");
      } else {
        gtk_file_filter_add_suffix(native, extension.c_str());
      }
    }
    gtk_file_chooser_add_filter(chooser, native);
    // The chooser keeps its own reference; this drops the one from the constructor.
    g_object_unref(native);
  }
}

// Builds and shows the chooser, then returns at once; `on_choice` runs later from the "response"
// handler, with no value when the user cancels. Must run on the main thread, which is why the
// public methods post it. An unknown window label gives a dialog without a parent.
void show_file_dialog(GtkShell::State& state, const std::string& window_label,
                      FileDialogOptions options, FileDialogCallback on_choice, bool save) {
  GtkWindow* parent = nullptr;
  if (auto window = state.find_window(window_label)) parent = window->native();
  // `save` wins over `options.directory`, which counts only when opening.
  GtkFileChooserAction action = save ? GTK_FILE_CHOOSER_ACTION_SAVE
                                : options.directory ? GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER
                                                    : GTK_FILE_CHOOSER_ACTION_OPEN;
  std::string title = options.title.empty() ? (save ? "Save File" : "Open File") : options.title;
  GtkFileChooserNative* dialog = gtk_file_chooser_native_new(valid_utf8(title).c_str(), parent,
                                                             action, nullptr, nullptr);
  GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
  gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
  if (!save) gtk_file_chooser_set_select_multiple(chooser, options.multiple);
  add_filters(chooser, options.filters);
  if (!options.default_path.empty()) {
    GFile* file = g_file_new_for_path(options.default_path.c_str());
    // A path that does not exist is no directory, so when saving it is split below into a folder
    // and a proposed name.
    const bool is_dir = g_file_query_file_type(file, G_FILE_QUERY_INFO_NONE, nullptr) == G_FILE_TYPE_DIRECTORY;
    if (is_dir) {
      gtk_file_chooser_set_current_folder(chooser, file, nullptr);
    } else if (save) {
      // "/home/me/notes.txt" opens "/home/me" and proposes "notes.txt". A bare "notes.txt" would
      // resolve against the working directory, so only its name is used and the chooser picks the
      // folder.
      if (GFile* folder = g_file_get_parent(file); folder != nullptr && g_path_is_absolute(options.default_path.c_str())) {
        gtk_file_chooser_set_current_folder(chooser, folder, nullptr);
        g_object_unref(folder);
      } else if (folder != nullptr) {
        g_object_unref(folder);
      }
      gchar* name = g_path_get_basename(options.default_path.c_str());
      gtk_file_chooser_set_current_name(chooser, name);
      g_free(name);
    } else {
      gtk_file_chooser_set_file(chooser, file, nullptr);
    }
    g_object_unref(file);
  }
  // The handler is a plain function without captures, so the callback travels on the heap as
  // signal data; the handler's unique_ptr frees it after the one response.
  auto* callback = new FileDialogCallback(std::move(on_choice));
  g_signal_connect(dialog, "response", G_CALLBACK(+[](GtkNativeDialog* dialog, int response, gpointer data) {
                     std::unique_ptr<FileDialogCallback> done(static_cast<FileDialogCallback*>(data));
                     std::optional<std::vector<std::string>> paths;
                     if (response == GTK_RESPONSE_ACCEPT) {
                       paths.emplace();
                       GListModel* files = gtk_file_chooser_get_files(GTK_FILE_CHOOSER(dialog));
                       for (guint i = 0; i < g_list_model_get_n_items(files); ++i) {
                         auto* file = G_FILE(g_list_model_get_item(files, i));
                         // A file without a local path, such as one on a remote mount, gives null
                         // and is skipped.
                         if (gchar* path = g_file_get_path(file)) {
                           paths->emplace_back(path);
                           g_free(path);
                         }
                         g_object_unref(file);
                       }
                       g_object_unref(files);
                       // If no chosen file had a local path, the caller gets the same answer as
                       // for a cancelled dialog.
                       if (paths->empty()) paths.reset();
                     }
                     // The paths are already copied out. A native dialog belongs to its creator,
                     // not to the toolkit, so it is both destroyed and released here, before the
                     // callback runs.
                     gtk_native_dialog_destroy(dialog);
                     g_object_unref(dialog);
                     (*done)(std::move(paths));
                   }),
                   callback);
  gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

// Ends the engine's dialog when its box goes, answered or not.
void close_script_dialog(gpointer data) {
  // Runs as the destroy function of the box's data and releases the reference that
  // on_script_dialog took. The close comes first, since it needs the dialog alive.
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

}  // namespace

void GtkShell::open_file_dialog(const std::string& window_label, FileDialogOptions options,
                                FileDialogCallback on_choice) {
  // The task holds the state and its own copies of the arguments, as it may run after this call
  // returned; `mutable` lets it move them on.
  state_->main.post([state = state_, window_label, options = std::move(options),
                     on_choice = std::move(on_choice)]() mutable {
    show_file_dialog(*state, window_label, std::move(options), std::move(on_choice), false);
  });
}

void GtkShell::save_file_dialog(const std::string& window_label, FileDialogOptions options,
                                FileDialogCallback on_choice) {
  state_->main.post([state = state_, window_label, options = std::move(options),
                     on_choice = std::move(on_choice)]() mutable {
    show_file_dialog(*state, window_label, std::move(options), std::move(on_choice), true);
  });
}

// FALSE leaves the other kinds, such as prompt(), to the engine. TRUE claims the dialog, and the
// reference taken below keeps it open after this returns, so the page's script waits without
// blocking the main loop.
gboolean GtkWebviewImpl::on_script_dialog(WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  // The UI's own questions carry the window's title, never the address of
  // the page that asks them.
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view_));
  GtkWindow* window = GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
  const char* window_title = window != nullptr ? gtk_window_get_title(window) : nullptr;
  std::string title = window_title != nullptr ? window_title : "";
  // An untitled window, or a view outside one, falls back to the product name; if the shell is
  // gone too, the title stays empty.
  if (title.empty()) {
    auto shell = shell_.lock();
    if (shell && shell->context != nullptr) title = shell->context->product_name;
  }
  // The page's message goes in as an argument of "%s", so a percent sign in it is shown as text.
  GtkWidget* box = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  // Tying the dialog to the box's lifetime also covers a box destroyed with its parent window,
  // which gets no answer; without that the script would wait on.
  g_object_set_data_full(G_OBJECT(box), "zelo-script-dialog", webkit_script_dialog_ref(dialog),
                         close_script_dialog);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* box, int response, gpointer) {
                     auto* dialog = static_cast<WebKitScriptDialog*>(
                         g_object_get_data(G_OBJECT(box), "zelo-script-dialog"));
                     // Only a confirm takes an answer. Any response but OK, such as Cancel or
                     // closing the box, counts as no.
                     if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
                       webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
                     }
                     // Must follow the answer: destroying the box leads to close_script_dialog,
                     // which ends the engine's wait.
                     gtk_window_destroy(GTK_WINDOW(box));
                   }),
                   nullptr);
  gtk_window_present(GTK_WINDOW(box));
  return TRUE;
}

}  // namespace zelo::shell::gtk

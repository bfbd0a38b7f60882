// Scripts the back end runs in a webview's page, in the page's world or the
// isolated one, with or without waiting for their results.

#define G_LOG_DOMAIN "zelo-shell"

#include <utility>

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// Runs script text in a webview's page, either dropping the outcome or handing it back as JSON
// text through a callback. The variant with a result first posts itself to the main loop, then
// starts the evaluation with a shared PendingScript that the finish handler owns and the webview's
// list merely observes. The finish handler empties the callback as it takes it, so a script
// settled earlier is not answered twice.
const char* world_name(ScriptWorld world) {
  return world == ScriptWorld::kIsolated ? kIsolatedWorldName : nullptr;
}

void on_script_finished(GObject* source, GAsyncResult* result, gpointer data) {
  // Takes back the heap-allocated shared_ptr passed as user data, so each return path releases
  // this reference to the run.
  std::unique_ptr<std::shared_ptr<PendingScript>> run(static_cast<std::shared_ptr<PendingScript>*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(source), result, &error);
  // Settled already when the webview closed first.
  ScriptResultCallback on_result = std::exchange((*run)->on_result, nullptr);
  if (value == nullptr) {
    std::string message = error != nullptr ? error->message : "The script failed";
    g_clear_error(&error);
    if (on_result) on_result(Error(std::move(message)));
    return;
  }
  char* json = jsc_value_to_json(value, 0);
  g_object_unref(value);
  if (json == nullptr) {
    if (on_result) on_result(Error("The script's result is not a JSON value"));
    return;
  }
  std::string text = json;
  g_free(json);
  if (on_result) on_result(std::move(text));
}

}  // namespace

Result<void> GtkWebviewImpl::evaluate_script(const std::string& source, ScriptWorld world) {
  return with_view([&source, world](WebKitWebView* view) -> Result<void> {
    webkit_web_view_evaluate_javascript(view, source.c_str(), -1, world_name(world), nullptr,
                                        nullptr, nullptr, nullptr);
    return {};
  });
}

void GtkWebviewImpl::evaluate_script_with_result(const std::string& source, ScriptWorld world,
                                                 ScriptResultCallback on_result) {
  auto self = shared_from_this();
  auto shell = shell_.lock();
  if (!shell) {
    on_result(closing_error());
    return;
  }
  // The callback comes later on the main thread, never from inside this call.
  shell->main.post([self, source, world, on_result = std::move(on_result)]() mutable {
    WebKitWebView* view = nullptr;
    {
      // The webview may have closed between the post and this turn, so both fields are read under
      // the lock, which is released before the callback or WebKit runs.
      std::lock_guard lock(self->mutex_);
      if (!self->closed_) view = self->view_;
    }
    if (view == nullptr) {
      on_result(gone_error("webview", self->label_));
      return;
    }
    auto run = std::make_shared<PendingScript>(PendingScript{std::move(on_result)});
    // The entries are weak, so finished runs leave dead ones behind; dropping them here keeps the
    // list from growing with each script.
    std::erase_if(self->pending_scripts_, [](const auto& pending) { return pending.expired(); });
    self->pending_scripts_.push_back(run);
    webkit_web_view_evaluate_javascript(view, source.c_str(), -1, world_name(world), nullptr,
                                        nullptr, on_script_finished,
                                        new std::shared_ptr<PendingScript>(std::move(run)));
  });
}

}  // namespace zelo::shell::gtk

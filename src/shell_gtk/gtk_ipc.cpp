// What passes between the back end and the page of a webview: the bridge
// and its relay, command calls through the script-message handler and their
// answers, and events to the page.

#define G_LOG_DOMAIN "zelo-shell"

#include <optional>
#include <string>

#include "json/writer.h"
#include "shell/app_origin.h"
#include "shell_gtk/call_message.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// A JSON string literal for the text, safe also inside a script's source.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  // U+2028 and U+2029 end a line in older script grammars.
  for (std::string_view separator : {"\xe2\x80\xa8", "\xe2\x80\xa9"}) {
    for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at)) {
      out.replace(at, separator.size(), separator[2] == '\xa8' ? "\\u2028" : "\\u2029");
    }
  }
  return out;
}

// The reply end of one command call: answers the page's promise with
// {ok: true, value} or {ok: false, error} on the main thread.
class ScriptReplySink final : public ReplySink {
 public:
  ScriptReplySink(std::weak_ptr<GtkShell::State> shell, WebKitScriptMessageReply* reply,
                  JSCContext* context, std::string command, std::string label)
      : shell_(std::move(shell)),
        command_(std::move(command)),
        label_(std::move(label)),
        reply_(webkit_script_message_reply_ref(reply)),
        context_(JSC_CONTEXT(g_object_ref(context))) {}

  void deliver(bool ok, std::string body) override {
    auto shell = shell_.lock();
    if (!shell) return;
    g_debug("command %s of %s answered: %s", command_.c_str(), label_.c_str(),
            ok ? "ok" : body.c_str());
    // The page receives the answer as JSON text and parses it itself, so it
    // sees the back end's JSON exactly as written (keys in their order).
    std::string envelope = ok ? "{\"ok\":true,\"value\":" + body + "}"
                              : "{\"ok\":false,\"error\":" + json_string(valid_utf8(body)) + "}";
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    auto answer = [reply, context, envelope = valid_utf8(std::move(envelope))] {
      JSCValue* value = jsc_value_new_string(context, envelope.c_str());
      webkit_script_message_reply_return_value(reply, value);
      g_object_unref(value);
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    };
    if (shell->main.is_main_thread()) {
      answer();
    } else {
      shell->main.post(std::move(answer));
    }
  }

 private:
  std::weak_ptr<GtkShell::State> shell_;
  const std::string command_;
  const std::string label_;
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

void reject_message(WebKitScriptMessageReply* reply, JSCValue* message, const char* text) {
  const std::string envelope = "{\"ok\":false,\"error\":" + json_string(text) + "}";
  JSCValue* value = jsc_value_new_string(jsc_value_get_context(message), envelope.c_str());
  webkit_script_message_reply_return_value(reply, value);
  g_object_unref(value);
}

// The UTF-8 text of a string value, NUL characters kept; none for anything else.
std::optional<std::string> text_of(JSCValue* value) {
  if (!jsc_value_is_string(value)) return std::nullopt;
  GBytes* text = jsc_value_to_string_as_bytes(value);
  gsize size = 0;
  const auto* data = static_cast<const char*>(g_bytes_get_data(text, &size));
  std::string out(data != nullptr ? data : "", size);
  g_bytes_unref(text);
  return out;
}

gboolean on_script_message_signal(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer data) {
  static_cast<GtkWebviewImpl*>(data)->on_message(message, reply);
  return TRUE;
}

constexpr const char* kDeliverEventBody =
    "const deliver = window.__ZELO_SHELL_EVENT__;\n"
    "return typeof deliver === 'function' ? deliver(event, payload) : 0;";

// One event handed to a page, until the page has taken it.
struct EventDelivery {
  std::weak_ptr<GtkWebviewImpl> webview;
  std::uint64_t document;
  std::string label;
  std::string event;
};

void on_event_delivered(GObject* source, GAsyncResult* result, gpointer data) {
  std::unique_ptr<EventDelivery> delivery(static_cast<EventDelivery*>(data));
  GError* error = nullptr;
  JSCValue* value =
      webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
  if (value == nullptr) {
    g_debug("event %s to %s was not delivered: %s", delivery->event.c_str(),
            delivery->label.c_str(), error != nullptr ? error->message : "no answer");
    g_clear_error(&error);
  } else {
    g_debug("event %s delivered to %s: %d listeners", delivery->event.c_str(),
            delivery->label.c_str(), jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0);
    g_object_unref(value);
  }
  if (auto webview = delivery->webview.lock()) webview->on_event_taken(delivery->document);
}

}  // namespace

void GtkWebviewImpl::add_command_channel() {
  g_signal_connect(content_, "script-message-with-reply-received::zelo",
                   G_CALLBACK(on_script_message_signal), this);
  if (app_content_only_) {
    // No one else's page runs in this webview's top frame: the bridge
    // itself posts to the handler, in the page's world, with the secret.
    // It is injected into the application's own documents only, so a
    // document of another origin never holds the secret, and a frame inside
    // the page has neither bridge nor secret.
    webkit_user_content_manager_register_script_message_handler_with_reply(
        content_, kMessageHandlerName, nullptr);
    add_page_bridge(secret_);
    return;
  }
  // The handler exists in the isolated world only: no script of the page,
  // in any frame, can post to it, so nothing a page sends is read by the
  // engine on the main loop unless the relay has let it through.
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_, kMessageHandlerName, kIsolatedWorldName);
  // The bridge and its relay come first in the top frame of every
  // webview, so the document-start scripts of a child webview can call
  // commands too.
  const std::string relay = std::string(bridge_relay_source()) + "(" + json_string(label_) +
                            ", " + json_string(secret_) + ");";
  WebKitUserScript* relay_script = webkit_user_script_new_for_world(
      relay.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, kIsolatedWorldName, nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, relay_script);
  webkit_user_script_unref(relay_script);
  add_page_bridge(std::nullopt);
}

void GtkWebviewImpl::add_page_bridge(const std::optional<std::string>& secret) {
  const std::string bridge = std::string(page_bridge_source()) + "(" + json_string(label_) + ", " +
                             (keep_early_events_ ? "true" : "false") + ", " +
                             (secret ? json_string(*secret) : "null") + ");";
  // Only documents of the application's own origin get a bridge that holds
  // the secret.
  const std::string app_pages = std::string(kAppOrigin) + "/*";
  const char* const app_only[] = {app_pages.c_str(), nullptr};
  WebKitUserScript* script = webkit_user_script_new(
      bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
      WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, secret ? app_only : nullptr, nullptr);
  webkit_user_content_manager_add_script(content_, script);
  webkit_user_script_unref(script);
}

namespace {

Result<void> post_event(GtkShell::State& state, std::string_view target, std::string_view event,
                        std::string payload_json, bool latest_only) {
  auto view = state.find_webview(target);
  if (!view) return Error("No webview is labelled " + std::string(target));
  state.main.post([weak = std::weak_ptr<GtkWebviewImpl>(view), event = std::string(event),
                   payload = std::move(payload_json), latest_only]() mutable {
    if (auto view = weak.lock()) view->deliver_event(event, std::move(payload), latest_only);
  });
  return {};
}

}  // namespace

Result<void> GtkShell::emit_to(std::string_view target, std::string_view event,
                               std::string payload_json) {
  return post_event(*state_, target, event, std::move(payload_json), false);
}

Result<void> GtkShell::emit_latest_to(std::string_view target, std::string_view event,
                                      std::string payload_json) {
  return post_event(*state_, target, event, std::move(payload_json), true);
}

void GtkWebviewImpl::deliver_event(const std::string& event, std::string payload_json, bool latest_only) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || view_ == nullptr) return;
  }
  // Until its page has loaded, a webview has only a blank document, whose
  // listeners the page's own document does not inherit.
  if (events_before_load_) {
    events_before_load_->insert_or_assign(event, std::move(payload_json));
    return;
  }
  if (latest_only) {
    for (OutgoingEvent& queued : outgoing_events_) {
      if (queued.latest_only && queued.name == event) {
        queued.payload = std::move(payload_json);
        return;
      }
    }
  }
  outgoing_events_.push_back({event, std::move(payload_json), latest_only});
  if (!event_in_page_) send_next_event();
}

void GtkWebviewImpl::send_next_event() {
  if (outgoing_events_.empty() || view_ == nullptr) return;
  OutgoingEvent next = std::move(outgoing_events_.front());
  outgoing_events_.pop_front();
  event_in_page_ = true;
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "event", g_variant_new_string(valid_utf8(next.name).c_str()));
  g_variant_builder_add(&builder, "{sv}", "payload",
                        g_variant_new_string(valid_utf8(next.payload).c_str()));
  webkit_web_view_call_async_javascript_function(
      view_, kDeliverEventBody, -1, g_variant_builder_end(&builder), nullptr, nullptr, nullptr,
      on_event_delivered,
      new EventDelivery{weak_from_this(), document_count_, label_, next.name});
}

void GtkWebviewImpl::on_document_committed() {
  ++document_count_;
  event_in_page_ = false;
  send_next_event();
}

void GtkWebviewImpl::on_event_taken(std::uint64_t document) {
  // An answer from a document that has been replaced meanwhile is not
  // waited for (see `on_document_committed`).
  if (document != document_count_) return;
  event_in_page_ = false;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
  }
  send_next_event();
}

void GtkWebviewImpl::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  auto shell = shell_.lock();
  const std::optional<std::string> text = text_of(message);
  const std::optional<CallMessage> read = text ? read_call_message(*text) : std::nullopt;
  if (!shell || !read) {
    reject_message(reply, message, "The message is not a command call");
    return;
  }
  const std::string command(read->command);
  // Only the top frame's bridge (or, in a website tab, its relay) holds the
  // secret; a message without it was posted from a frame inside the page.
  const bool top_frame = read->secret == secret_;
  const std::string document_url = url();
  g_debug("command %s called by %s (%s, %s)", command.c_str(), label_.c_str(),
          document_url.c_str(), top_frame ? "top frame" : "sub-frame");
  if (shell->context == nullptr ||
      !shell->context->capabilities.admits(command, {label_, document_url, top_frame})) {
    reject_message(reply, message, capabilities::not_allowed_message(command).c_str());
    return;
  }

  CommandCall call{
      .name = command,
      .payload_kind = read->kind,
      .payload = std::string(read->arguments),
      .webview_label = label_,
      .document_url = document_url,
      .top_frame = top_frame,
      .reply = Reply(std::make_shared<ScriptReplySink>(
          shell, reply, jsc_value_get_context(message), command, label_)),
  };
  if (call.payload_kind == PayloadKind::kBytes && !bytes_of_char_codes(call.payload)) {
    call.reply.reject("The arguments of " + call.name + " are not JSON");
    return;
  }

  IpcHandler handler;
  {
    std::lock_guard lock(shell->mutex);
    handler = shell->ipc_handler;
  }
  if (!handler) {
    call.reply.reject("The browser is not ready for commands");
    return;
  }
  handler(std::move(call));
}

}  // namespace zelo::shell::gtk

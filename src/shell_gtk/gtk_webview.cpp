// Webviews of the GTK shell: the engine's webview with its own content
// manager (so a message names its webview), the page bridge, command calls
// and their replies, events to the page, hooks and the engine's operations.

#define G_LOG_DOMAIN "zelo-shell"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <utility>

#include "shell/app_origin.h"
#include "shell_gtk/gtk_internal.h"
#include "shell_gtk/virtual_keys.h"

namespace zelo::shell::gtk {
namespace {

std::string random_secret() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (int i = 0; i < 32; ++i) secret += kHex[device() % 16];
  return secret;
}

// A JSON string literal for the text (which is valid UTF-8).
std::string json_string(std::string_view text) {
  std::string out = "\"";
  for (unsigned char c : text) {
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20) {
          char buffer[8];
          std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
          out += buffer;
        } else {
          out += static_cast<char>(c);
        }
    }
  }
  // U+2028 and U+2029 end a line in older script grammars.
  for (std::string_view separator : {"\xe2\x80\xa8", "\xe2\x80\xa9"}) {
    for (size_t at = out.find(separator); at != std::string::npos; at = out.find(separator, at)) {
      out.replace(at, separator.size(), separator[2] == '\xa8' ? "\\u2028" : "\\u2029");
    }
  }
  return out + "\"";
}

int saturate(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), static_cast<double>(INT_MIN / 2),
                                     static_cast<double>(INT_MAX / 2)));
}

bool is_web_url(std::string_view url) {
  return url.starts_with("http:") || url.starts_with("https:");
}

std::string html_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// What a tab shows for an address the engine will not load.
std::string refused_address_page(std::string_view url) {
  const std::string address = html_text(url);
  return "<!doctype html><html><head><meta charset='utf-8'><title>" + address +
         "</title></head><body style='font:16px sans-serif;margin:48px;color:#222;background:#fff'>"
         "<h1 style='font-size:24px'>This page could not be loaded</h1>"
         "<p>The browser does not connect to " + address +
         ": its port is reserved for another kind of service.</p></body></html>";
}

// The documents a page builds its frames from without the network.
bool is_frame_document_url(std::string_view url) {
  return url == "about:blank" || url == "about:srcdoc" || url.starts_with("data:") ||
         url.starts_with("blob:");
}

const char* world_name(ScriptWorld world) {
  return world == ScriptWorld::kIsolated ? kIsolatedWorldName : nullptr;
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

// A string property of at most `limit` UTF-16 code units; none for anything
// else. A longer string is measured, never copied.
std::optional<std::string> short_string_property(JSCValue* object, const char* name,
                                                 std::size_t limit) {
  JSCValue* value = jsc_value_object_get_property(object, name);
  std::optional<std::string> out;
  if (value != nullptr && jsc_value_is_string(value)) {
    JSCValue* length = jsc_value_object_get_property(value, "length");
    if (length != nullptr && jsc_value_is_number(length) &&
        jsc_value_to_double(length) <= static_cast<double>(limit)) {
      char* text = jsc_value_to_string(value);
      out = text;
      g_free(text);
    }
    g_clear_object(&length);
  }
  g_clear_object(&value);
  return out;
}

// Longer than any command name; a longer one is no command call.
constexpr std::size_t kCommandNameLimit = 256;

gboolean on_script_message_signal(WebKitUserContentManager*, JSCValue* message,
                                  WebKitScriptMessageReply* reply, gpointer data) {
  static_cast<GtkWebviewImpl*>(data)->on_message(message, reply);
  return TRUE;
}

gboolean on_decide_policy_signal(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
  return static_cast<GtkWebviewImpl*>(data)->on_decide_policy(decision, type);
}

// The address of the blank page a webview starts with, or none yet.
bool is_blank_address(std::string_view url) { return url.empty() || url == "about:blank"; }

void on_load_changed_signal(WebKitWebView*, WebKitLoadEvent event, gpointer data) {
  static_cast<GtkWebviewImpl*>(data)->on_load_changed(event);
}

void on_uri_notify(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkWebviewImpl*>(data)->on_uri_changed();
}

void on_title_notify(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkWebviewImpl*>(data)->on_title_changed();
}

// window.open reaches here once the engine has let the page open a window
// (from a user gesture): the engine's own window is always refused, and the
// new-window hook gets the URL, resolved against the page.
GtkWidget* on_create_signal(WebKitWebView*, WebKitNavigationAction* action, gpointer data) {
  static_cast<GtkWebviewImpl*>(data)->on_window_requested(action);
  return nullptr;
}

gboolean on_script_dialog_signal(WebKitWebView*, WebKitScriptDialog* dialog, gpointer data) {
  return static_cast<GtkWebviewImpl*>(data)->on_script_dialog(dialog);
}

// Ends the engine's dialog when its box goes, answered or not.
void close_script_dialog(gpointer data) {
  auto* dialog = static_cast<WebKitScriptDialog*>(data);
  webkit_script_dialog_close(dialog);
  webkit_script_dialog_unref(dialog);
}

constexpr const char* kDeliverEventBody =
    "const deliver = window.__ZELO_SHELL_EVENT__;\n"
    "return typeof deliver === 'function' ? deliver(event, payload) : 0;";

struct EventDelivery {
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
    return;
  }
  g_debug("event %s delivered to %s: %d listeners", delivery->event.c_str(),
          delivery->label.c_str(), jsc_value_is_number(value) ? jsc_value_to_int32(value) : 0);
  g_object_unref(value);
}

void on_script_finished(GObject* source, GAsyncResult* result, gpointer data) {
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

GtkWebviewImpl::GtkWebviewImpl(std::weak_ptr<GtkShell::State> shell, std::string label,
                               std::string window_label, bool ui, bool is_private)
    : shell_(std::move(shell)),
      label_(std::move(label)),
      window_label_(std::move(window_label)),
      ui_(ui),
      private_(is_private),
      secret_(random_secret()) {}

GtkWebviewImpl::~GtkWebviewImpl() {
  // The last reference may go on any thread; the engine's objects are let go
  // of on the main thread.
  WebKitWebView* view = std::exchange(view_, nullptr);
  WebKitUserContentManager* content = std::exchange(content_, nullptr);
  if (view == nullptr && content == nullptr) return;
  if (view != nullptr) g_signal_handlers_disconnect_by_data(view, this);
  if (content != nullptr) g_signal_handlers_disconnect_by_data(content, this);
  auto release = [view, content] {
    if (view != nullptr) g_object_unref(view);
    if (content != nullptr) g_object_unref(content);
  };
  if (auto shell = shell_.lock(); shell && !shell->main.is_main_thread()) {
    shell->main.post(release);
  } else {
    release();
  }
}

void GtkWebviewImpl::build(GtkShell::State& shell, const std::vector<DocumentStartScript>& scripts,
                           WebviewHooks hooks) {
  hooks_ = std::move(hooks);
  content_ = webkit_user_content_manager_new();
  g_signal_connect(content_, "script-message-with-reply-received::zelo",
                   G_CALLBACK(on_script_message_signal), this);
  // The handler exists in the isolated world only: no script of the page,
  // in any frame, can post to it, so nothing a page sends is read by the
  // engine on the main loop unless the relay has let it through.
  webkit_user_content_manager_register_script_message_handler_with_reply(
      content_, kMessageHandlerName, kIsolatedWorldName);
  {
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
    const std::string bridge =
        std::string(page_bridge_source()) + "(" + json_string(label_) + ", " +
        (keep_early_events_ ? "true" : "false") + ");";
    WebKitUserScript* script = webkit_user_script_new(
        bridge.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
        WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }
  for (const DocumentStartScript& entry : scripts) {
    const WebKitUserContentInjectedFrames frames = entry.main_frame_only
                                                       ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                       : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    WebKitUserScript* script =
        entry.world == ScriptWorld::kIsolated
            ? webkit_user_script_new_for_world(entry.source.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               kIsolatedWorldName, nullptr, nullptr)
            : webkit_user_script_new(entry.source.c_str(), frames,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    webkit_user_script_unref(script);
  }

  WebKitNetworkSession* session = private_ ? shell.private_session : shell.session;
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                       "user-content-manager", content_, nullptr));
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (!ui_) webkit_settings_set_enable_developer_extras(settings, TRUE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy_signal), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed_signal), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(on_uri_notify), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_notify), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create_signal), this);
  if (ui_) g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog_signal), this);
}

void GtkWebviewImpl::detach() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // A page that never finishes a script keeps the engine from ever
  // completing it, also after the webview is gone: its requesters learn of
  // the end now, from the main loop.
  for (const auto& pending : std::exchange(pending_scripts_, {})) {
    const auto run = pending.lock();
    if (!run || !run->on_result) continue;
    auto shell = shell_.lock();
    if (!shell) continue;
    shell->main.post([on_result = std::exchange(run->on_result, nullptr), label = label_] {
      on_result(gone_error("webview", label));
    });
  }
  key_handler_ = nullptr;
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
  if (content_ != nullptr) g_signal_handlers_disconnect_by_data(content_, this);
}

GdkRectangle GtkWebviewImpl::allocation() const {
  std::lock_guard lock(mutex_);
  return GdkRectangle{saturate(bounds_.x), saturate(bounds_.y),
                      std::max(1, saturate(bounds_.width)), std::max(1, saturate(bounds_.height))};
}

std::string GtkWebviewImpl::url() const {
  std::lock_guard lock(mutex_);
  return committed_url_;
}

Result<void> GtkWebviewImpl::with_view(const std::function<Result<void>(WebKitWebView*)>& work) {
  auto self = shared_from_this();
  return on_main(shell_, [self, &work]() -> Result<void> {
    {
      std::lock_guard lock(self->mutex_);
      if (self->closed_ || self->view_ == nullptr) return gone_error("webview", self->label_);
    }
    return work(self->view_);
  });
}

Result<void> GtkWebviewImpl::set_bounds(const LogicalRect& bounds) {
  if (ui_) return Error("The UI webview fills its window");
  if (!(std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
        std::isfinite(bounds.height)) ||
      bounds.width < 1 || bounds.height < 1) {
    return Error("Invalid webview bounds");
  }
  return with_view([this, bounds](WebKitWebView*) -> Result<void> {
    {
      std::lock_guard lock(mutex_);
      bounds_ = bounds;
    }
    if (overlay_ != nullptr) {
      gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
      const GdkRectangle shown{0, 0, gtk_widget_get_width(GTK_WIDGET(overlay_)),
                               gtk_widget_get_height(GTK_WIDGET(overlay_))};
      const GdkRectangle placed = allocation();
      if (gdk_rectangle_intersect(&shown, &placed, nullptr)) map_after_waiting();
    }
    return {};
  });
}

TlsState GtkWebviewImpl::tls_state() const {
  auto self = std::const_pointer_cast<GtkWebviewImpl>(shared_from_this());
  TlsState state = TlsState::kNone;
  (void)self->with_view([&state](WebKitWebView* view) -> Result<void> {
    GTlsCertificate* certificate = nullptr;
    GTlsCertificateFlags errors{};
    if (webkit_web_view_get_tls_info(view, &certificate, &errors)) {
      state = errors == 0 ? TlsState::kTrusted : TlsState::kUntrusted;
    }
    return {};
  });
  return state;
}

LogicalRect GtkWebviewImpl::bounds() const {
  std::lock_guard lock(mutex_);
  return bounds_;
}

Result<void> GtkWebviewImpl::set_visible(bool visible) {
  return with_view([this, visible](WebKitWebView* view) -> Result<void> {
    gtk_widget_set_visible(GTK_WIDGET(view), visible);
    std::lock_guard lock(mutex_);
    visible_ = visible;
    return {};
  });
}

bool GtkWebviewImpl::is_visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

Result<void> GtkWebviewImpl::set_zoom(double factor) {
  if (!std::isfinite(factor) || factor <= 0) return Error("Invalid zoom factor");
  return with_view([this, factor](WebKitWebView* view) -> Result<void> {
    webkit_web_view_set_zoom_level(view, factor);
    std::lock_guard lock(mutex_);
    zoom_ = factor;
    return {};
  });
}

double GtkWebviewImpl::zoom() const {
  std::lock_guard lock(mutex_);
  return zoom_;
}

Result<void> GtkWebviewImpl::focus() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    gtk_widget_grab_focus(GTK_WIDGET(view));
    return {};
  });
}

Result<void> GtkWebviewImpl::navigate(const std::string& url) {
  return with_view([this, &url](WebKitWebView* view) -> Result<void> {
    waiting_url_.reset();
    // WebKit reports the blank page's own events, and even the start of this
    // load, under the blank address when they come after this call.
    blank_page_replaced_ = !is_blank_address(url);
    webkit_web_view_load_uri(view, url.c_str());
    return {};
  });
}

Result<void> GtkWebviewImpl::reload() {
  return with_view([this](WebKitWebView* view) -> Result<void> {
    if (waiting_url_) {
      load_waiting();
    } else {
      webkit_web_view_reload(view);
    }
    return {};
  });
}

void GtkWebviewImpl::wait_to_load(std::string url) {
  waiting_url_ = std::move(url);
  unmapped_until_loaded_ = true;
  gtk_widget_set_visible(widget(), FALSE);
}

void GtkWebviewImpl::map_after_waiting() {
  if (!std::exchange(unmapped_until_loaded_, false) || view_ == nullptr) return;
  gtk_widget_set_visible(widget(), TRUE);
}

bool GtkWebviewImpl::load_waiting() {
  if (!waiting_url_ || view_ == nullptr) return false;
  const std::string url = *std::exchange(waiting_url_, std::nullopt);
  webkit_web_view_load_uri(view_, url.c_str());
  return true;
}

Result<void> GtkWebviewImpl::go_back() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    webkit_web_view_go_back(view);
    return {};
  });
}

Result<void> GtkWebviewImpl::go_forward() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    webkit_web_view_go_forward(view);
    return {};
  });
}

Result<void> GtkWebviewImpl::stop_loading() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    webkit_web_view_stop_loading(view);
    return {};
  });
}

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
      std::lock_guard lock(self->mutex_);
      if (!self->closed_) view = self->view_;
    }
    if (view == nullptr) {
      on_result(gone_error("webview", self->label_));
      return;
    }
    auto run = std::make_shared<PendingScript>(PendingScript{std::move(on_result)});
    std::erase_if(self->pending_scripts_, [](const auto& pending) { return pending.expired(); });
    self->pending_scripts_.push_back(run);
    webkit_web_view_evaluate_javascript(view, source.c_str(), -1, world_name(world), nullptr,
                                        nullptr, on_script_finished,
                                        new std::shared_ptr<PendingScript>(std::move(run)));
  });
}

Result<void> GtkWebviewImpl::set_key_handler(KeyHandler handler) {
  return with_view([this, &handler](WebKitWebView*) -> Result<void> {
    if (ui_) return Error("The UI webview takes no key handler");
    key_handler_ = std::move(handler);
    return {};
  });
}

bool GtkWebviewImpl::on_key_pressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                                    GdkModifierType state) {
  if (!key_handler_) return false;
  // The key as it reads without Shift. Without Shift that is the key value
  // itself (which also honours Num Lock); with Shift the layout is asked.
  guint unshifted = keyval;
  if ((state & GDK_SHIFT_MASK) != 0) {
    GdkEvent* event = gtk_event_controller_get_current_event(GTK_EVENT_CONTROLLER(controller));
    const guint layout = event != nullptr ? gdk_key_event_get_layout(event) : 0;
    if (!gdk_display_translate_key(gtk_widget_get_display(GTK_WIDGET(view_)), keycode,
                                   static_cast<GdkModifierType>(state & ~GDK_SHIFT_MASK), layout,
                                   &unshifted, nullptr, nullptr, nullptr)) {
      return false;
    }
  }
  const std::optional<std::uint32_t> virtual_key = virtual_key_for_keyval(unshifted);
  if (!virtual_key) return false;
  const KeyPress key{*virtual_key, (state & GDK_CONTROL_MASK) != 0, (state & GDK_SHIFT_MASK) != 0,
                     (state & GDK_ALT_MASK) != 0};
  // A copy: the handler may replace itself.
  KeyHandler handler = key_handler_;
  const bool handled = handler(key);
  g_debug("key 0x%02x%s%s%s in %s: %s", *virtual_key, key.ctrl ? " ctrl" : "",
          key.shift ? " shift" : "", key.alt ? " alt" : "", label_.c_str(),
          handled ? "taken as a shortcut" : "left to the page");
  return handled;
}

bool GtkWebviewImpl::is_devtools_open() const {
  std::lock_guard lock(mutex_);
  return devtools_open_;
}

Result<void> GtkWebviewImpl::open_devtools() {
  return with_view([this](WebKitWebView* view) -> Result<void> {
    WebKitWebInspector* inspector = webkit_web_view_get_inspector(view);
    g_signal_handlers_disconnect_by_data(inspector, this);
    auto self = shared_from_this();
    g_signal_connect_data(
        inspector, "closed", G_CALLBACK(+[](WebKitWebInspector*, gpointer data) {
          auto* webview = static_cast<GtkWebviewImpl*>(data);
          std::lock_guard lock(webview->mutex_);
          webview->devtools_open_ = false;
        }),
        this, nullptr, G_CONNECT_DEFAULT);
    webkit_web_inspector_show(inspector);
    std::lock_guard lock(mutex_);
    devtools_open_ = true;
    return {};
  });
}

Result<void> GtkWebviewImpl::close_devtools() {
  return with_view([this](WebKitWebView* view) -> Result<void> {
    webkit_web_inspector_close(webkit_web_view_get_inspector(view));
    std::lock_guard lock(mutex_);
    devtools_open_ = false;
    return {};
  });
}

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

Result<void> GtkWebviewImpl::close() {
  if (ui_) return Error("A UI webview closes with its window");
  auto self = shared_from_this();
  return on_main(shell_, [self]() -> Result<void> {
    {
      std::lock_guard lock(self->mutex_);
      if (self->closed_) return gone_error("webview", self->label_);
    }
    auto shell = self->shell_.lock();
    if (shell) {
      shell->unregister_webview(self->label_, self.get());
      if (auto window = shell->find_window(self->window_label_)) window->remove_child(self.get());
    }
    self->detach();
    if (GtkPopover* popover = std::exchange(self->popover_, nullptr)) {
      gtk_widget_unparent(GTK_WIDGET(popover));
    } else if (self->view_ != nullptr && gtk_widget_get_parent(GTK_WIDGET(self->view_)) != nullptr) {
      gtk_overlay_remove_overlay(self->overlay_, GTK_WIDGET(self->view_));
    }
    return {};
  });
}

void GtkWebviewImpl::deliver_event(const std::string& event, const std::string& payload_json) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || view_ == nullptr) return;
  }
  // Until its page has loaded, a webview has only a blank document, whose
  // listeners the page's own document does not inherit.
  if (events_before_load_) {
    events_before_load_->insert_or_assign(event, payload_json);
    return;
  }
  GVariantBuilder builder;
  g_variant_builder_init(&builder, G_VARIANT_TYPE_VARDICT);
  g_variant_builder_add(&builder, "{sv}", "event", g_variant_new_string(valid_utf8(event).c_str()));
  g_variant_builder_add(&builder, "{sv}", "payload",
                        g_variant_new_string(valid_utf8(payload_json).c_str()));
  webkit_web_view_call_async_javascript_function(
      view_, kDeliverEventBody, -1, g_variant_builder_end(&builder), nullptr, nullptr, nullptr,
      on_event_delivered, new EventDelivery{label_, event});
}

void GtkWebviewImpl::on_message(JSCValue* message, WebKitScriptMessageReply* reply) {
  // Who calls what is settled before any argument is read, so a caller the
  // capability table refuses costs the main loop nothing: the name and the
  // secret are read only when short.
  auto shell = shell_.lock();
  std::optional<std::string> command;
  if (jsc_value_is_object(message)) {
    command = short_string_property(message, "command", kCommandNameLimit);
  }
  if (!shell || !command) {
    reject_message(reply, message, "The message is not a command call");
    return;
  }
  // The relay lives in the top frame only and is the only holder of the
  // secret; a message without it was posted from a sub-frame.
  const bool top_frame = short_string_property(message, "secret", secret_.size()) == secret_;
  const std::string document_url = url();
  g_debug("command %s called by %s (%s, %s)", command->c_str(), label_.c_str(),
          document_url.c_str(), top_frame ? "top frame" : "sub-frame");
  if (shell->context == nullptr ||
      !shell->context->capabilities.admits(*command, {label_, document_url, top_frame})) {
    reject_message(reply, message, capabilities::not_allowed_message(*command).c_str());
    return;
  }

  CommandCall call{
      .name = *command,
      .webview_label = label_,
      .document_url = document_url,
      .top_frame = top_frame,
      .reply = Reply(std::make_shared<ScriptReplySink>(
          shell, reply, jsc_value_get_context(message), *command, label_)),
  };
  // The relay sends the arguments as JSON text, or a typed array of bytes.
  JSCValue* args = jsc_value_object_get_property(message, "args");
  if (args != nullptr && jsc_value_is_typed_array(args)) {
    gsize length = 0;
    auto* bytes = static_cast<const char*>(jsc_value_typed_array_get_data(args, &length));
    call.payload_kind = PayloadKind::kBytes;
    call.payload.assign(bytes != nullptr ? bytes : "", bytes != nullptr ? length : 0);
  } else if (args != nullptr && jsc_value_is_string(args)) {
    char* text = jsc_value_to_string(args);
    call.payload = text;
    g_free(text);
  } else {
    g_clear_object(&args);
    call.reply.reject("The arguments of " + call.name + " are not JSON");
    return;
  }
  g_clear_object(&args);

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

gboolean GtkWebviewImpl::on_decide_policy(WebKitPolicyDecision* decision,
                                          WebKitPolicyDecisionType type) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) {
    return ui_ ? FALSE : on_response_policy(WEBKIT_RESPONSE_POLICY_DECISION(decision));
  }
  WebKitNavigationAction* action =
      webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  std::string url = target != nullptr ? target : "";

  if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
    webkit_policy_decision_ignore(decision);
    if (!ui_ && hooks_.new_window) hooks_.new_window(url);
    return TRUE;
  }
  if (ui_ || popover_ != nullptr) {
    // The trusted UI and popups never leave the application's own content:
    // links, dropped files and dropped links are refused here.
    if (is_app_content_url(url)) {
      webkit_policy_decision_use(decision);
    } else {
      g_debug("navigation of %s to another origin refused", label_.c_str());
      webkit_policy_decision_ignore(decision);
    }
    return TRUE;
  }
  // WebKitGTK asks this question alike for the top frame and for frames
  // inside the page, without saying which one navigates. The documents that
  // pages build frames from go on to the engine: a top-level data: or blob:
  // document is checked once its response names it the main resource, a
  // top-level about: document holds nothing but what its opener wrote.
  if (!is_frame_document_url(url) && hooks_.navigation && !hooks_.navigation(url)) {
    webkit_policy_decision_ignore(decision);
    return TRUE;
  }
  webkit_policy_decision_use(decision);
  return TRUE;
}

gboolean GtkWebviewImpl::on_response_policy(WebKitResponsePolicyDecision* decision) {
  if (!webkit_response_policy_decision_is_main_frame_main_resource(decision) || !hooks_.navigation) {
    return FALSE;
  }
  const char* target = webkit_uri_request_get_uri(webkit_response_policy_decision_get_request(decision));
  if (hooks_.navigation(target != nullptr ? target : "")) return FALSE;
  webkit_policy_decision_ignore(WEBKIT_POLICY_DECISION(decision));
  return TRUE;
}

gboolean GtkWebviewImpl::on_script_dialog(WebKitScriptDialog* dialog) {
  const WebKitScriptDialogType type = webkit_script_dialog_get_dialog_type(dialog);
  if (type != WEBKIT_SCRIPT_DIALOG_ALERT && type != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
  // The UI's own questions carry the window's title, never the address of
  // the page that asks them.
  GtkRoot* root = gtk_widget_get_root(GTK_WIDGET(view_));
  GtkWindow* window = GTK_IS_WINDOW(root) ? GTK_WINDOW(root) : nullptr;
  const char* window_title = window != nullptr ? gtk_window_get_title(window) : nullptr;
  std::string title = window_title != nullptr ? window_title : "";
  if (title.empty()) {
    auto shell = shell_.lock();
    if (shell && shell->context != nullptr) title = shell->context->product_name;
  }
  GtkWidget* box = gtk_message_dialog_new(
      window, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_MESSAGE_QUESTION : GTK_MESSAGE_INFO,
      type == WEBKIT_SCRIPT_DIALOG_CONFIRM ? GTK_BUTTONS_OK_CANCEL : GTK_BUTTONS_OK, "%s",
      webkit_script_dialog_get_message(dialog));
  gtk_window_set_title(GTK_WINDOW(box), title.c_str());
  gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_OK);
  g_object_set_data_full(G_OBJECT(box), "zelo-script-dialog", webkit_script_dialog_ref(dialog),
                         close_script_dialog);
  g_signal_connect(box, "response", G_CALLBACK(+[](GtkDialog* box, int response, gpointer) {
                     auto* dialog = static_cast<WebKitScriptDialog*>(
                         g_object_get_data(G_OBJECT(box), "zelo-script-dialog"));
                     if (webkit_script_dialog_get_dialog_type(dialog) == WEBKIT_SCRIPT_DIALOG_CONFIRM) {
                       webkit_script_dialog_confirm_set_confirmed(dialog, response == GTK_RESPONSE_OK);
                     }
                     gtk_window_destroy(GTK_WINDOW(box));
                   }),
                   nullptr);
  gtk_window_present(GTK_WINDOW(box));
  return TRUE;
}

void GtkWebviewImpl::on_window_requested(WebKitNavigationAction* action) {
  if (ui_ || !hooks_.new_window) return;
  const char* target = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  hooks_.new_window(target != nullptr ? target : "");
}

void GtkWebviewImpl::on_load_changed(WebKitLoadEvent event) {
  const char* uri = webkit_web_view_get_uri(view_);
  std::string url = uri != nullptr ? uri : "";
  if (event == WEBKIT_LOAD_STARTED) started_url_ = url;
  if (event == WEBKIT_LOAD_COMMITTED) {
    std::string previous;
    {
      std::lock_guard lock(mutex_);
      previous = std::exchange(committed_url_, url);
    }
    // The engine refuses some addresses (ports of other protocols) without
    // reporting a failure: the load it was asked for commits an empty
    // document instead. The person is told, as for any other failed load.
    if (!ui_ && url == "about:blank" && started_url_ != previous && is_web_url(started_url_)) {
      webkit_web_view_load_alternate_html(view_, refused_address_page(started_url_).c_str(),
                                          started_url_.c_str(), nullptr);
      return;
    }
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    g_debug("load of %s finished", label_.c_str());
    if (auto waiting = std::exchange(events_before_load_, std::nullopt)) {
      for (const auto& [name, payload] : *waiting) deliver_event(name, payload);
    }
    map_after_waiting();
    if (auto shell = shell_.lock()) {
      if (auto window = shell->find_window(window_label_)) window->on_load_finished(*this);
    }
  }
  if (!is_blank_address(url)) {
    blank_page_replaced_ = false;
  } else if (blank_page_replaced_) {
    return;
  }
  if (!hooks_.page_load) return;
  if (event == WEBKIT_LOAD_STARTED) hooks_.page_load(*this, url, LoadPhase::kStarted);
  if (event == WEBKIT_LOAD_FINISHED) hooks_.page_load(*this, url, LoadPhase::kFinished);
}

void GtkWebviewImpl::on_uri_changed() {
  // A same-document navigation (history.pushState, a fragment) changes the
  // URL without a new load; a new load's URL counts from its commit.
  if (webkit_web_view_is_loading(view_)) return;
  const char* uri = webkit_web_view_get_uri(view_);
  std::lock_guard lock(mutex_);
  committed_url_ = uri != nullptr ? uri : "";
}

void GtkWebviewImpl::on_title_changed() {
  if (!hooks_.title_changed) return;
  const char* title = webkit_web_view_get_title(view_);
  hooks_.title_changed(*this, title != nullptr ? title : "");
}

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

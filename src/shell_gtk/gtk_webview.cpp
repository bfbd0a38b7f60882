// Webviews of the GTK shell: the engine's webview with its own content
// manager (so a message names its webview) and its signals, its place in the
// window, zoom, focus, keys, developer tools, and its end.

#define G_LOG_DOMAIN "zelo-shell"

#include <algorithm>
#include <climits>
#include <cmath>
#include <random>
#include <utility>

#include "shell_gtk/gtk_internal.h"
#include "shell_gtk/virtual_keys.h"

namespace zelo::shell::gtk {
namespace {

// Builds 32 hex digits, each taken from its own draw of the random device: a draw of 171 gives 171
// % 16 = 11, the digit 'b'.
std::string random_secret() {
  std::random_device device;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string secret;
  for (int i = 0; i < 32; ++i) secret += kHex[device() % 16];
  return secret;
}

// Rounds to the nearest integer, halves away from zero (10.5 gives 11, -10.5 gives -11); NaN and
// infinities give 0. The limits are half the int range so that the sum of two results, such as x
// plus width, still fits an int.
int saturate(double value) {
  if (!std::isfinite(value)) return 0;
  return static_cast<int>(std::clamp(std::round(value), static_cast<double>(INT_MIN / 2),
                                     static_cast<double>(INT_MAX / 2)));
}

// The signal functions here get the webview as a raw pointer that holds no reference, so they must
// be disconnected before the object dies; detach() and the destructor do that. TRUE tells WebKit
// that the decision was made here, FALSE leaves it to the engine's default.
gboolean on_decide_policy_signal(WebKitWebView*, WebKitPolicyDecision* decision,
                                 WebKitPolicyDecisionType type, gpointer data) {
  return static_cast<GtkWebviewImpl*>(data)->on_decide_policy(decision, type);
}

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

}  // namespace

// Creates no engine objects; build() does. The shell is held weakly, so each use has to lock it
// and cope with its absence. app_content_only_ starts as true for a UI webview only, and build()
// reads it, so another value has to be in place before that call.
GtkWebviewImpl::GtkWebviewImpl(std::weak_ptr<GtkShell::State> shell, std::string label,
                               std::string window_label, bool ui, bool is_private)
    : shell_(std::move(shell)),
      label_(std::move(label)),
      window_label_(std::move(window_label)),
      ui_(ui),
      private_(is_private),
      secret_(random_secret()),
      app_content_only_(ui) {}

GtkWebviewImpl::~GtkWebviewImpl() {
  // The last reference may go on any thread; the engine's objects are let go
  // of on the main thread.
  WebKitWebView* view = std::exchange(view_, nullptr);
  WebKitUserContentManager* content = std::exchange(content_, nullptr);
  // A webview that was never built has nothing to release.
  if (view == nullptr && content == nullptr) return;
  // The view can outlive this object, in the posted release below or through another reference, so
  // no signal may still carry this pointer.
  if (view != nullptr) g_signal_handlers_disconnect_by_data(view, this);
  if (content != nullptr) g_signal_handlers_disconnect_by_data(content, this);
  // Captures the two pointers by value and not the webview, which no longer exists when a posted
  // release runs.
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

// The order matters: the hooks are stored before a signal can reach them, and the content manager
// gets the command channel and the scripts before the view exists, so that they already apply to
// the first document. WebKit takes the content manager and the network session only at
// construction.
void GtkWebviewImpl::build(GtkShell::State& shell, const std::vector<DocumentStartScript>& scripts,
                           WebviewHooks hooks) {
  hooks_ = std::move(hooks);
  content_ = webkit_user_content_manager_new();
  add_command_channel();
  for (const DocumentStartScript& entry : scripts) {
    const WebKitUserContentInjectedFrames frames = entry.main_frame_only
                                                       ? WEBKIT_USER_CONTENT_INJECT_TOP_FRAME
                                                       : WEBKIT_USER_CONTENT_INJECT_ALL_FRAMES;
    // A script in the isolated world sees the same DOM as the page but not its JavaScript globals,
    // nor the page the script's. The two null lists set no URL patterns, so the script runs on
    // every address.
    WebKitUserScript* script =
        entry.world == ScriptWorld::kIsolated
            ? webkit_user_script_new_for_world(entry.source.c_str(), frames,
                                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START,
                                               kIsolatedWorldName, nullptr, nullptr)
            : webkit_user_script_new(entry.source.c_str(), frames,
                                     WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr);
    webkit_user_content_manager_add_script(content_, script);
    // The content manager keeps its own reference, so ours is given back.
    webkit_user_script_unref(script);
  }

  WebKitNetworkSession* session = private_ ? shell.private_session : shell.session;
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "network-session", session,
                                       "user-content-manager", content_, nullptr));
  // A new widget starts with a floating reference. Sinking it makes this object an owner, so the
  // view survives being taken out of its container and lasts until the destructor lets go.
  g_object_ref_sink(view_);
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  // A page can open a window only from a user gesture; without one, "create" is not emitted.
  webkit_settings_set_javascript_can_open_windows_automatically(settings, FALSE);
  if (app_content_only_) {
    // The browser's own pages are flat documents. Painted without compositing
    // layers, each change of the UI costs about half the work, and a frame far
    // less where the only GL is a software one.
    webkit_settings_set_hardware_acceleration_policy(settings, WEBKIT_HARDWARE_ACCELERATION_POLICY_NEVER);
  }
  if (!ui_) webkit_settings_set_enable_developer_extras(settings, TRUE);

  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy_signal), this);
  g_signal_connect(view_, "load-changed", G_CALLBACK(on_load_changed_signal), this);
  g_signal_connect(view_, "notify::uri", G_CALLBACK(on_uri_notify), this);
  g_signal_connect(view_, "notify::title", G_CALLBACK(on_title_notify), this);
  g_signal_connect(view_, "create", G_CALLBACK(on_create_signal), this);
  // Other webviews keep the engine's own handling of alert, confirm and prompt.
  if (ui_) g_signal_connect(view_, "script-dialog", G_CALLBACK(on_script_dialog_signal), this);
}

// Ends the webview while its widget still exists; close() takes the widget out of the window
// afterwards. closed_ is set first, so with_view() turns away new work before the rest is torn
// down.
void GtkWebviewImpl::detach() {
  {
    std::lock_guard lock(mutex_);
    closed_ = true;
  }
  // A page that never finishes a script keeps the engine from ever
  // completing it, also after the webview is gone: its requesters learn of
  // the end now, from the main loop.
  for (const auto& pending : std::exchange(pending_scripts_, {})) {
    // A run that has expired or has already given up its callback needs no answer.
    const auto run = pending.lock();
    if (!run || !run->on_result) continue;
    auto shell = shell_.lock();
    if (!shell) continue;
    // Moving the callback out of the run leaves it empty there, so it cannot be called a second
    // time from the run. The label is copied because the webview may be gone when the main loop
    // gets to this.
    shell->main.post([on_result = std::exchange(run->on_result, nullptr), label = label_] {
      on_result(gone_error("webview", label));
    });
  }
  // Releases whatever the handler captured; on_key_pressed() leaves keys to the page from here on.
  key_handler_ = nullptr;
  if (view_ != nullptr) g_signal_handlers_disconnect_by_data(view_, this);
  if (content_ != nullptr) g_signal_handlers_disconnect_by_data(content_, this);
}

// Position and size are rounded separately: x 10.4 and width 100.4 give 10 and 100. A size that
// rounds to 0 becomes 1, so the rectangle is never empty.
GdkRectangle GtkWebviewImpl::allocation() const {
  std::lock_guard lock(mutex_);
  return GdkRectangle{saturate(bounds_.x), saturate(bounds_.y),
                      std::max(1, saturate(bounds_.width)), std::max(1, saturate(bounds_.height))};
}

// Answers from the stored copy without asking the engine. During a load this is still the previous
// document's address, since on_load_changed() replaces it at the commit.
std::string GtkWebviewImpl::url() const {
  std::lock_guard lock(mutex_);
  return committed_url_;
}

// Runs the work on the main thread with a live view, or answers with the "gone" error. The work is
// captured by reference, so it has to run before this call returns. The shared reference keeps the
// webview alive meanwhile.
Result<void> GtkWebviewImpl::with_view(const std::function<Result<void>(WebKitWebView*)>& work) {
  auto self = shared_from_this();
  return on_main(shell_, [self, &work]() -> Result<void> {
    {
      // The lock ends before the work starts, because the work of the setters locks the same
      // mutex.
      std::lock_guard lock(self->mutex_);
      if (self->closed_ || self->view_ == nullptr) return gone_error("webview", self->label_);
    }
    return work(self->view_);
  });
}

Result<void> GtkWebviewImpl::set_bounds(const LogicalRect& bounds) {
  if (ui_) return Error("The UI webview fills its window");
  // The finite check is needed beside the comparison: NaN < 1 is false, so NaN would otherwise
  // pass as a size.
  if (!(std::isfinite(bounds.x) && std::isfinite(bounds.y) && std::isfinite(bounds.width) &&
        std::isfinite(bounds.height)) ||
      bounds.width < 1 || bounds.height < 1) {
    return Error("Invalid webview bounds");
  }
  return with_view([this, bounds](WebKitWebView*) -> Result<void> {
    {
      std::lock_guard lock(mutex_);
      // Stored before the layout is queued, because allocation() reads the bounds, and in a scope
      // of its own, because allocation() takes the lock again.
      bounds_ = bounds;
    }
    if (overlay_ != nullptr) {
      gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
      // A webview that waits for its first load is mapped early once its bounds reach into the
      // window. In an 800 by 600 overlay, x = 700 overlaps and maps it, while x = 900 leaves it
      // unmapped. An overlay not yet laid out has width 0 and overlaps nothing.
      const GdkRectangle shown{0, 0, gtk_widget_get_width(GTK_WIDGET(overlay_)),
                               gtk_widget_get_height(GTK_WIDGET(overlay_))};
      const GdkRectangle placed = allocation();
      if (gdk_rectangle_intersect(&shown, &placed, nullptr)) map_after_waiting();
    }
    return {};
  });
}

// The answer stays kNone when the webview is closed or its page came without TLS, as the error of
// with_view() is dropped. A single certificate error flag is enough for kUntrusted.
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

// This is the value last set through set_visible(), not whether the widget is mapped:
// wait_to_load() hides the widget without changing it.
bool GtkWebviewImpl::is_visible() const {
  std::lock_guard lock(mutex_);
  return visible_;
}

// The factor is a multiplier, so 1.5 shows the page at 150 percent. Zero, negative and non-finite
// factors are refused before the engine sees them.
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

Result<void> GtkWebviewImpl::set_key_handler(KeyHandler handler) {
  return with_view([this, &handler](WebKitWebView*) -> Result<void> {
    if (ui_) return Error("The UI webview takes no key handler");
    key_handler_ = std::move(handler);
    return {};
  });
}

// Returns true when the handler took the key, false when it belongs to the page. That includes
// keys without a virtual key code and keys the layout cannot translate.
bool GtkWebviewImpl::on_key_pressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                                    GdkModifierType state) {
  if (!key_handler_) return false;
  // The key as it reads without Shift. Without Shift that is the key value
  // itself (which also honours Num Lock); with Shift the layout is asked.
  guint unshifted = keyval;
  // On a US layout Shift+1 arrives as the exclamation mark; translating the same hardware key with
  // the Shift bit cleared gives 1. The layout comes from the current event, since a keyboard can
  // have several, and is 0 without an event.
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
  // Shift is still reported as a modifier, although the key code is the one without it.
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
    // Opening the tools again would otherwise connect a second "closed" handler.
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
    // Locked only after the inspector call, because the "closed" handler takes the same mutex.
    // close_devtools() keeps the same order.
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

// A second call gets the "gone" error. The shared reference in the lambda is essential: the shell
// and the window drop the webview midway, and the steps after that still use its members.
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
    // Comes before the widget is removed, so signals raised by the removal no longer reach this
    // object.
    self->detach();
    // A webview in a popover leaves the window together with it; otherwise the view sits directly
    // in the overlay, and is removed only if it has a parent. Our own reference to the view stays
    // until the destructor.
    if (GtkPopover* popover = std::exchange(self->popover_, nullptr)) {
      gtk_widget_unparent(GTK_WIDGET(popover));
    } else if (self->view_ != nullptr && gtk_widget_get_parent(GTK_WIDGET(self->view_)) != nullptr) {
      gtk_overlay_remove_overlay(self->overlay_, GTK_WIDGET(self->view_));
    }
    return {};
  });
}

}  // namespace zelo::shell::gtk

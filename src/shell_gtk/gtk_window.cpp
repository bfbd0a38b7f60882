// Browser windows of the GTK shell: a GtkApplicationWindow with the menu bar
// whose UI webview fills a GtkOverlay; child webviews are overlay children
// placed at their own rectangles, so clicks outside them reach the UI.

#define G_LOG_DOMAIN "zelo-shell"

#include <algorithm>
#include <cmath>

#include "shell/app_origin.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// How long pages that wait for a window's UI wait at the most.
constexpr unsigned kUiLoadWaitMs = 10000;

// A child webview is placed at its rectangle but is never larger than the
// window shows: the renderer cannot draw a page many times the screen's size.
gboolean on_child_position(GtkOverlay* overlay, GtkWidget* widget, GdkRectangle* allocation,
                           gpointer data) {
  // child_webviews() hands back a copy taken under the window's mutex, so no lock is held while
  // the widgets are compared. Only child webviews are searched.
  auto* window = static_cast<GtkWindowImpl*>(data);
  for (const auto& child : window->child_webviews()) {
    auto* view = static_cast<GtkWebviewImpl*>(child.get());
    if (view->widget() == widget) {
      *allocation = view->allocation();
      // Only the size is limited, never the position. In an overlay 800 pixels wide, a child
      // asking for 5000 gets 800, and one asking for 300 keeps 300. The inner max keeps the limit
      // at 1 while the overlay has no size yet, so the result does not collapse to 0.
      allocation->width = std::min(allocation->width, std::max(1, gtk_widget_get_width(GTK_WIDGET(overlay))));
      allocation->height =
          std::min(allocation->height, std::max(1, gtk_widget_get_height(GTK_WIDGET(overlay))));
      return TRUE;
    }
  }
  // FALSE leaves a widget that is not in the list to GtkOverlay's own placement by alignment. A
  // child webview therefore has to be in children_ before it is added to the overlay.
  return FALSE;
}

void on_active_notify(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkWindowImpl*>(data)->on_active_changed();
}

void on_size_notify(GObject*, GParamSpec*, gpointer data) {
  static_cast<GtkWindowImpl*>(data)->on_size_changed();
}

// Popups show nothing of their own around their page: no frame, padding,
// shadow or background.
void install_popup_style() {
  // The style belongs to the display, not to one popup, so adding it once covers later popups too.
  // The plain flag needs no lock because show_popup calls this from its main-thread part.
  static bool installed = false;
  if (installed) return;
  installed = true;
  GtkCssProvider* provider = gtk_css_provider_new();
  gtk_css_provider_load_from_data(provider,
                                  "popover.zelo-popup, popover.zelo-popup > contents {"
                                  " padding: 0; margin: 0; border: none; border-radius: 0;"
                                  " box-shadow: none; background: none; }",
                                  -1);
  gtk_style_context_add_provider_for_display(gdk_display_get_default(), GTK_STYLE_PROVIDER(provider),
                                             GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(provider);
}

// Rounds first and then limits the value to a range that fits an int, since casting a larger
// double is undefined: 12.6 becomes 13 and 3e12 becomes 1000000000. NaN would pass through
// std::clamp, so callers must have checked that the value is finite.
int whole_pixels(double value) {
  return static_cast<int>(std::clamp(std::round(value), -1e9, 1e9));
}

void on_window_destroy(GtkWidget*, gpointer data) {
  static_cast<GtkWindowImpl*>(data)->on_destroyed();
}

// Notes that the user did something and lets the event travel on: FALSE means not handled, so
// widgets and accelerators still receive it. Releases and pointer motion do not count. `data` is
// the shell's state here, not the window as in the handlers above.
gboolean on_input_event(GtkEventControllerLegacy*, GdkEvent* event, gpointer data) {
  switch (gdk_event_get_event_type(event)) {
    case GDK_KEY_PRESS:
    case GDK_BUTTON_PRESS:
    case GDK_TOUCH_BEGIN:
      static_cast<GtkShell::State*>(data)->note_user_input();
      break;
    default:
      break;
  }
  return FALSE;
}

}  // namespace

// Makes no widgets. build() has to follow once a shared_ptr owns the object, because it calls
// weak_from_this().
GtkWindowImpl::GtkWindowImpl(std::weak_ptr<GtkShell::State> shell, std::string label,
                             std::string title)
    : shell_(std::move(shell)), label_(std::move(label)), title_(std::move(title)) {}

// Builds from the inside out: the UI webview, the window, the overlay around the webview, then the
// box with the menu bar. Signals are connected next and the page is loaded last, so its load
// starts with the widgets and handlers in place.
Result<void> GtkWindowImpl::build(GtkShell::State& shell, const std::string& page, double width,
                                  double height, double min_width, double min_height) {
  ui_ = std::make_shared<GtkWebviewImpl>(shell_, label_, label_, true, false);
  // The label is claimed before the GTK window exists. A duplicate therefore leaves window_ null,
  // and the other methods treat such an object as a window that is gone.
  if (!shell.register_webview(ui_)) return Error("A webview labelled " + label_ + " already exists");
  ui_->build(shell, {}, {});

  window_ = GTK_WINDOW(gtk_application_window_new(shell.application));
  // The window shows a menu bar of its own, filled over a few turns.
  gtk_application_window_set_show_menubar(GTK_APPLICATION_WINDOW(window_), FALSE);
  gtk_window_set_title(window_, title_.c_str());
  gtk_window_set_default_size(window_, static_cast<int>(width), static_cast<int>(height));
  if (!shell.context->default_window_icon_name.empty()) {
    gtk_window_set_icon_name(window_, shell.context->default_window_icon_name.c_str());
  }

  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  // The minimum is set on the overlay and not on the window, so the height of the menu bar comes
  // on top of it. One given side is enough; the other is then passed as it is.
  if (min_width > 0 || min_height > 0) {
    gtk_widget_set_size_request(GTK_WIDGET(overlay_), static_cast<int>(min_width),
                                static_cast<int>(min_height));
  }
  gtk_overlay_set_child(overlay_, ui_->widget());
  ui_->set_overlay(overlay_);
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(on_child_position), this);
  GtkWidget* layout = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  if (GtkWidget* bar = shell.menus ? shell.menus->new_window_bar() : nullptr) {
    gtk_box_append(GTK_BOX(layout), bar);
  }
  // The overlay takes the height the bar leaves over; without this the box would give it no more
  // than its natural height.
  gtk_widget_set_vexpand(GTK_WIDGET(overlay_), TRUE);
  gtk_box_append(GTK_BOX(layout), GTK_WIDGET(overlay_));
  gtk_window_set_child(window_, layout);

  // Keys pressed in a website tab go to its key handler before the
  // application's accelerators see them (a controller added to the window
  // after it was made runs ahead of the accelerators').
  GtkEventController* keys = gtk_event_controller_key_new();
  gtk_event_controller_set_propagation_phase(keys, GTK_PHASE_CAPTURE);
  g_signal_connect(keys, "key-pressed",
                   G_CALLBACK(+[](GtkEventControllerKey* controller, guint keyval, guint keycode,
                                  GdkModifierType state, gpointer data) -> gboolean {
                     return static_cast<GtkWindowImpl*>(data)->on_key_pressed(controller, keyval,
                                                                             keycode, state);
                   }),
                   this);
  gtk_widget_add_controller(GTK_WIDGET(window_), keys);

  GtkEventController* input = gtk_event_controller_legacy_new();
  gtk_event_controller_set_propagation_phase(input, GTK_PHASE_CAPTURE);
  // The handler gets a plain pointer to the shell's state, so that state has to outlive the
  // window's controller.
  g_signal_connect(input, "event", G_CALLBACK(on_input_event), &shell);
  gtk_widget_add_controller(GTK_WIDGET(window_), input);

  // These handlers hold a plain `this`. on_destroyed() disconnects them by that same pointer, so a
  // handler added to window_ with other data would not be removed there.
  g_signal_connect(window_, "notify::is-active", G_CALLBACK(on_active_notify), this);
  g_signal_connect(window_, "notify::default-width", G_CALLBACK(on_size_notify), this);
  g_signal_connect(window_, "notify::default-height", G_CALLBACK(on_size_notify), this);
  g_signal_connect(window_, "notify::maximized", G_CALLBACK(on_size_notify), this);
  g_signal_connect(window_, "destroy", G_CALLBACK(on_window_destroy), this);

  webkit_web_view_load_uri(ui_->view(), (std::string(kAppOrigin) + "/" + page).c_str());
  // Pages waiting for the UI are not held back for long by a UI page or a
  // shown page that never finishes.
  shell.main.post_after(kUiLoadWaitMs, [weak = weak_from_this()] {
    // The weak pointer keeps the timer from prolonging the window's life. If the pages were
    // released earlier, the call finds waiting_released_ set and does nothing.
    if (auto window = weak.lock()) window->release_waiting_loads();
  });
  return {};
}

void GtkWindowImpl::show(bool focus) {
  if (window_ == nullptr) return;
  if (focus) {
    gtk_window_present(window_);
  } else {
    gtk_widget_set_visible(GTK_WIDGET(window_), TRUE);
  }
}

// Pages are released when the UI and the leading pages have finished, in whichever order. With two
// leading pages, the third of these three loads to finish starts the release. Views are compared
// by address only, so erasing one that was not counted is harmless.
void GtkWindowImpl::on_load_finished(const GtkWebviewImpl& view) {
  if (&view == ui_.get()) {
    ui_loaded_ = true;
  } else {
    leading_loads_.erase(&view);
  }
  if (ui_loaded_ && leading_loads_.empty()) release_waiting_loads();
}

void GtkWindowImpl::release_waiting_loads() {
  if (waiting_released_) return;
  // Set even when nothing waits, and never cleared in this code: from here on
  // create_child_webview() loads new pages at once instead of queueing them.
  waiting_released_ = true;
  leading_loads_.clear();
  if (waiting_loads_.empty()) return;
  // One per turn of the main loop while nothing else is pending, so that the
  // UI's own calls go first.
  g_idle_add_full(
      G_PRIORITY_LOW,
      +[](gpointer data) -> gboolean {
        // The source owns a weak pointer on the heap, freed by its destroy function however the
        // source ends. A window that is gone simply stops it.
        auto window = static_cast<std::weak_ptr<GtkWindowImpl>*>(data)->lock();
        if (!window) return G_SOURCE_REMOVE;
        while (!window->waiting_loads_.empty()) {
          auto next = window->waiting_loads_.front().lock();
          // The entry leaves the queue before its load starts, so each page gets one attempt.
          // Closed views and those whose load_waiting() answers false are skipped within the same
          // turn; the first that answers true ends the turn.
          window->waiting_loads_.pop_front();
          if (next && next->load_waiting()) break;
        }
        return window->waiting_loads_.empty() ? G_SOURCE_REMOVE : G_SOURCE_CONTINUE;
      },
      new std::weak_ptr<GtkWindowImpl>(weak_from_this()),
      +[](gpointer data) { delete static_cast<std::weak_ptr<GtkWindowImpl>*>(data); });
}

bool GtkWindowImpl::on_key_pressed(GtkEventControllerKey* controller, guint keyval, guint keycode,
                                   GdkModifierType state) {
  if (window_ == nullptr) return false;
  // The focus may sit on a widget inside a webview, so the search climbs the parents to the
  // nearest one. Without such a parent the key is left to GTK.
  GtkWidget* focus = gtk_root_get_focus(GTK_ROOT(window_));
  while (focus != nullptr && !WEBKIT_IS_WEB_VIEW(focus)) focus = gtk_widget_get_parent(focus);
  if (focus == nullptr) return false;
  std::shared_ptr<GtkWebviewImpl> focused;
  {
    std::lock_guard lock(mutex_);
    // Only child webviews are looked up. With the focus in the UI webview or a popup `focused`
    // stays empty and the key goes on to the accelerators. The copied pointer keeps the view alive
    // once the lock is released, and its handler runs without the mutex, which it may need to
    // take.
    for (const auto& child : children_) {
      if (GTK_WIDGET(child->view()) == focus) focused = child;
    }
  }
  return focused && focused->on_key_pressed(controller, keyval, keycode, state);
}

void GtkWindowImpl::on_active_changed() {
  if (window_ == nullptr) return;
  const bool active = gtk_window_is_active(window_);
  // exchange() returns the previous value, so a notification that brings no change sends no event.
  if (active_.exchange(active) == active) return;
  if (auto shell = shell_.lock()) {
    shell->notify_window_event(
        {active ? WindowEvent::Kind::kFocused : WindowEvent::Kind::kUnfocused, label_});
  }
}

void GtkWindowImpl::on_size_changed() {
  // The event carries no sizes, only "null". Width and height notify separately, so one resize can
  // deliver it twice.
  if (ui_) ui_->deliver_event(std::string(kWindowGeometryEvent), "null", true);
}

// Takes the window apart in a fixed order: empty the lists, unregister the labels, detach the
// views, clear the widget pointers, then report. The exchange makes a second call return at once.
void GtkWindowImpl::on_destroyed() {
  if (destroyed_.exchange(true)) return;
  active_ = false;
  auto shell = shell_.lock();
  std::vector<std::shared_ptr<GtkWebviewImpl>> children;
  {
    std::lock_guard lock(mutex_);
    // Children and popups move into a local list under the lock, so the calls below run without it
    // and the views stay alive until the end of this function.
    children.swap(children_);
    children.insert(children.end(), popups_.begin(), popups_.end());
    popups_.clear();
  }
  if (shell) {
    for (const auto& child : children) shell->unregister_webview(child->label(), child.get());
    shell->unregister_webview(label_, ui_.get());
    std::lock_guard lock(shell->mutex);
    auto found = shell->windows.find(label_);
    // The entry is erased only if it still holds this window; another one may have been stored
    // under the same label.
    if (found != shell->windows.end() && found->second.get() == this) shell->windows.erase(found);
  }
  for (const auto& child : children) child->detach();
  ui_->detach();
  // The overlay is already gone with the window's content; the window
  // itself is still valid while it is being destroyed.
  g_signal_handlers_disconnect_by_data(window_, this);
  // Work that reaches the main thread later sees the null pointer and answers that the window is
  // gone instead of touching a dead widget.
  window_ = nullptr;
  overlay_ = nullptr;
  // Sent last, so a listener finds the labels already free and the window already marked as gone.
  if (shell) shell->notify_window_event({WindowEvent::Kind::kDestroyed, label_});
}

void GtkWindowImpl::remove_child(const GtkWebviewImpl* view) {
  {
    std::lock_guard lock(mutex_);
    // A view is in one of the two lists at most, and erasing from the other does nothing. After
    // on_destroyed() both are empty, so a late call is harmless here.
    std::erase_if(children_, [view](const auto& child) { return child.get() == view; });
    std::erase_if(popups_, [view](const auto& popup) { return popup.get() == view; });
  }
  // A closed page no longer holds back the ones waiting behind it.
  if (!waiting_released_ && leading_loads_.erase(view) > 0 && ui_loaded_ && leading_loads_.empty()) {
    // Reached only if this view was the last leading page and the UI has already loaded; otherwise
    // on_load_finished() releases the pages later.
    release_waiting_loads();
  }
}

std::string GtkWindowImpl::title() const {
  std::lock_guard lock(mutex_);
  return title_;
}

Result<void> GtkWindowImpl::set_title(const std::string& title) {
  auto self = shared_from_this();
  // `title` is captured by reference, which relies on on_main() not returning while the lambda can
  // still run.
  return on_main(shell_, [self, &title]() -> Result<void> {
    if (self->window_ == nullptr) return gone_error("window", self->label_);
    // The converted text is both shown and stored, so title() returns what the window displays,
    // which can differ from the argument.
    const std::string text = valid_utf8(title);
    gtk_window_set_title(self->window_, text.c_str());
    std::lock_guard lock(self->mutex_);
    self->title_ = text;
    return {};
  });
}

Result<void> GtkWindowImpl::focus() {
  auto self = shared_from_this();
  return on_main(shell_, [self]() -> Result<void> {
    if (self->window_ == nullptr) return gone_error("window", self->label_);
    gtk_window_present(self->window_);
    return {};
  });
}

Result<void> GtkWindowImpl::close() {
  auto self = shared_from_this();
  return on_main(shell_, [self]() -> Result<void> {
    if (self->window_ == nullptr) return gone_error("window", self->label_);
    // Destroying the window leads to on_destroyed() through the "destroy" signal, which does the
    // cleaning up. A close() after that gets the gone error.
    gtk_window_destroy(self->window_);
    return {};
  });
}

std::vector<std::shared_ptr<Webview>> GtkWindowImpl::child_webviews() const {
  std::lock_guard lock(mutex_);
  // A snapshot: it does not follow later changes, and popups are not part of it.
  return {children_.begin(), children_.end()};
}

Result<std::shared_ptr<Webview>> GtkWindowImpl::create_child_webview(WebviewSettings settings) {
  auto self = shared_from_this();
  std::shared_ptr<Webview> made;
  Result<void> outcome = on_main(shell_, [self, &settings, &made]() -> Result<void> {
    auto shell = self->shell_.lock();
    if (!shell) return closing_error();
    if (self->window_ == nullptr) return gone_error("window", self->label_);
    const LogicalRect& b = settings.bounds;
    // The finite check is needed beside the size check because comparisons with NaN are false, so
    // a NaN width would pass `b.width < 1`. A width of 0.5 is refused, while a negative x or y is
    // allowed.
    if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
          std::isfinite(b.height)) ||
        b.width < 1 || b.height < 1) {
      return Error("Invalid webview bounds");
    }
    auto view = std::make_shared<GtkWebviewImpl>(self->shell_, settings.label, self->label_, false,
                                                 settings.private_mode);
    if (!shell->register_webview(view)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    view->build(*shell, settings.scripts, std::move(settings.hooks));
    Result<void> placed = Result<void>();
    {
      std::lock_guard lock(self->mutex_);
      // The view enters the list and gets its bounds before it joins the overlay, because
      // on_child_position() finds it through this list and reads its rectangle for the first
      // layout.
      self->children_.push_back(view);
    }
    view->set_overlay(self->overlay_);
    placed = view->set_bounds(settings.bounds);
    gtk_overlay_add_overlay(self->overlay_, view->widget());
    // A page that asks to wait is queued only until the release. One that does not ask and comes
    // before the release loads now and counts as leading, so it holds back the queue. After the
    // release pages load at once and are not counted.
    if (settings.load_after_window_ui && !self->waiting_released_) {
      view->wait_to_load(std::move(settings.url));
      self->waiting_loads_.push_back(view);
    } else {
      if (!self->waiting_released_) self->leading_loads_.insert(view.get());
      webkit_web_view_load_uri(view->view(), settings.url.c_str());
    }
    if (settings.focus) gtk_widget_grab_focus(view->widget());
    made = view;
    return placed;
  });
  if (!outcome) return outcome.error();
  return made;
}

Result<std::shared_ptr<Webview>> GtkWindowImpl::show_popup(PopupSettings settings) {
  const LogicalRect& b = settings.bounds;
  if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
        std::isfinite(b.height)) ||
      b.width < 1 || b.height < 1) {
    return Error("Invalid popup bounds");
  }
  auto self = shared_from_this();
  std::shared_ptr<GtkWebviewImpl> popup;
  Result<void> outcome = on_main(shell_, [self, &settings, &popup]() -> Result<void> {
    auto shell = self->shell_.lock();
    if (!shell) return closing_error();
    if (self->window_ == nullptr) return gone_error("window", self->label_);
    {
      std::lock_guard lock(self->mutex_);
      // A popup is reused by its label. Only its size and position are then updated; the page and
      // title of the new settings are not applied.
      for (const auto& existing : self->popups_) {
        if (existing->label() == settings.label) popup = existing;
      }
    }
    if (!popup) {
      auto made = std::make_shared<GtkWebviewImpl>(self->shell_, settings.label, self->label_,
                                                   false, false);
      if (!shell->register_webview(made)) {
        return Error("A webview labelled " + settings.label + " already exists");
      }
      made->keep_early_events();
      made->show_app_content_only();
      made->build(*shell, {}, {});
      const GdkRGBA clear{0, 0, 0, 0};
      // The page's own background is made transparent, as the style below does for the popover, so
      // only what the page draws is visible.
      webkit_web_view_set_background_color(made->view(), &clear);
      gtk_widget_set_focusable(made->widget(), FALSE);

      install_popup_style();
      GtkWidget* popover = gtk_popover_new();
      gtk_widget_add_css_class(popover, "zelo-popup");
      // Without autohide the popover takes no grab and a click outside does not close it. With
      // focusing also switched off, the keyboard stays with the widget that had it.
      gtk_popover_set_autohide(GTK_POPOVER(popover), FALSE);
      gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
      gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
      gtk_widget_set_halign(popover, GTK_ALIGN_START);
      gtk_widget_set_focusable(popover, FALSE);
      gtk_accessible_update_property(GTK_ACCESSIBLE(popover), GTK_ACCESSIBLE_PROPERTY_LABEL,
                                     valid_utf8(settings.title).c_str(), -1);
      gtk_popover_set_child(GTK_POPOVER(popover), made->widget());
      gtk_widget_set_parent(popover, GTK_WIDGET(self->overlay_));
      made->set_popover(GTK_POPOVER(popover));
      webkit_web_view_load_uri(made->view(), (std::string(kAppOrigin) + "/" + settings.page).c_str());
      {
        std::lock_guard lock(self->mutex_);
        self->popups_.push_back(made);
      }
      popup = made;
    }
    const LogicalRect& at = settings.bounds;
    gtk_widget_set_size_request(popup->widget(), whole_pixels(at.width), whole_pixels(at.height));
    // The popover hangs below the rectangle it points to: a rectangle one
    // pixel high just above the popup's top-left corner.
    const GdkRectangle anchor{whole_pixels(at.x), whole_pixels(at.y) - 1, 1, 1};
    gtk_popover_set_pointing_to(popup->popover(), &anchor);
    gtk_popover_popup(popup->popover());
    // A popup that is already open is not opened again by the call above; this one lays it out at
    // the new anchor and size.
    gtk_popover_present(popup->popover());
    return {};
  });
  if (!outcome) return outcome.error();
  return std::shared_ptr<Webview>(popup);
}

void GtkWindowImpl::popup_menu(std::vector<PopupMenuItem> items, double x, double y,
                               std::function<void(std::optional<std::string>)> on_choice) {
  auto self = shared_from_this();
  auto shell = shell_.lock();
  if (!shell) return;
  shell->main.post([self, items = std::move(items), x, y, on_choice = std::move(on_choice)] {
    // `self` keeps the object alive until this runs, but the GTK window may have been destroyed in
    // the meantime. The caller then gets the same answer as for a dismissed menu.
    if (self->window_ == nullptr) {
      on_choice(std::nullopt);
      return;
    }
    // Shared by the two signal handlers below. `answered` makes sure on_choice is called once,
    // whether the item's action or the closing comes first.
    struct Popup {
      std::function<void(std::optional<std::string>)> on_choice;
      bool answered = false;
      GtkWidget* popover = nullptr;
    };
    auto* popup = new Popup{on_choice};

    GMenu* menu = g_menu_new();
    GMenu* section = g_menu_new();
    for (const PopupMenuItem& item : items) {
      // An empty id marks a separator and ends the current section: Cut, Copy, separator, Paste
      // gives the sections [Cut, Copy] and [Paste]. The last section has no separator after it and
      // is added behind the loop. The menu keeps its own reference, so the local one is dropped at
      // once.
      if (item.id.empty()) {
        g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
        g_object_unref(section);
        section = g_menu_new();
        continue;
      }
      GMenuItem* entry = g_menu_item_new(menu_label(item.label).c_str(), nullptr);
      if (item.enabled) {
        // The id travels as the action's target and comes back as `parameter` in the "activate"
        // handler, so one action serves the enabled items.
        g_menu_item_set_action_and_target_value(entry, "zelo-popup.choose",
                                                g_variant_new_string(item.id.c_str()));
      } else {
        // An action nobody provides: GTK shows the item insensitive.
        g_menu_item_set_action_and_target_value(entry, "zelo-popup.disabled", nullptr);
      }
      g_menu_append_item(section, entry);
      g_object_unref(entry);
    }
    g_menu_append_section(menu, nullptr, G_MENU_MODEL(section));
    g_object_unref(section);

    GSimpleActionGroup* group = g_simple_action_group_new();
    GSimpleAction* choose = g_simple_action_new("choose", G_VARIANT_TYPE_STRING);
    g_signal_connect(choose, "activate",
                     G_CALLBACK(+[](GSimpleAction*, GVariant* parameter, gpointer data) {
                       auto* popup = static_cast<Popup*>(data);
                       if (popup->answered) return;
                       popup->answered = true;
                       popup->on_choice(std::string(g_variant_get_string(parameter, nullptr)));
                     }),
                     popup);
    g_action_map_add_action(G_ACTION_MAP(group), G_ACTION(choose));
    g_object_unref(choose);

    GtkWidget* popover = gtk_popover_menu_new_from_model(G_MENU_MODEL(menu));
    g_object_unref(menu);
    popup->popover = popover;
    // The group's prefix and the action's name together form "zelo-popup.choose", the name the
    // items refer to.
    gtk_widget_insert_action_group(popover, "zelo-popup", G_ACTION_GROUP(group));
    g_object_unref(group);
    gtk_widget_set_parent(popover, GTK_WIDGET(self->overlay_));
    gtk_popover_set_has_arrow(GTK_POPOVER(popover), FALSE);
    gtk_widget_set_halign(popover, GTK_ALIGN_START);
    GdkRectangle at{static_cast<int>(x), static_cast<int>(y), 1, 1};
    gtk_popover_set_pointing_to(GTK_POPOVER(popover), &at);
    gtk_popover_set_position(GTK_POPOVER(popover), GTK_POS_BOTTOM);
    g_signal_connect(popover, "closed", G_CALLBACK(+[](GtkPopover*, gpointer data) {
                       // The chosen item's action runs after the menu closed:
                       // answer "dismissed" only once that had its turn.
                       g_idle_add(+[](gpointer data) -> gboolean {
                         auto* popup = static_cast<Popup*>(data);
                         if (!popup->answered) {
                           popup->answered = true;
                           popup->on_choice(std::nullopt);
                         }
                         // A popover attached with gtk_widget_set_parent() has to be unparented by
                         // hand. `popup` is freed after that, since the popover's handlers point
                         // to it.
                         gtk_widget_unparent(popup->popover);
                         delete popup;
                         return G_SOURCE_REMOVE;
                       }, data);
                     }),
                     popup);
    gtk_popover_popup(GTK_POPOVER(popover));
  });
}

}  // namespace zelo::shell::gtk

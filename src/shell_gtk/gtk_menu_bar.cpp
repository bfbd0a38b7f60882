// The application's menu bar as GMenu models, changed in place and never
// under an open menu.

#define G_LOG_DOMAIN "zelo-shell"

#include "shell_gtk/gtk_menu_bar.h"

#include <webkit/webkit.h>

#include <algorithm>
#include <cctype>
#include <utility>

#include "shell_gtk/gtk_internal.h"
#include "shell_gtk/menu_patch.h"

namespace zelo::shell::gtk {
namespace {

using Kind = MenuItem::Kind;
using Items = MenuItems;

// Ties one standard menu kind to its application action. add_edit_actions and on_edit_action find
// entries by the action name, build_entry by the kind.
struct EditAction {
  Kind kind;
  const char* action;
  const char* command;  // WebKit editing command; nullptr: quit
  const char* text;
  // The editing keys are only shown: the focused webview handles them itself.
  // No webview handles the quit key: it is the application's own.
  const char* accel;
};

constexpr EditAction kEditActions[] = {
    {Kind::kUndo, "edit-undo", WEBKIT_EDITING_COMMAND_UNDO, "Undo", "<Control>z"},
    {Kind::kRedo, "edit-redo", WEBKIT_EDITING_COMMAND_REDO, "Redo", "<Control><Shift>z"},
    {Kind::kCut, "edit-cut", WEBKIT_EDITING_COMMAND_CUT, "Cut", "<Control>x"},
    {Kind::kCopy, "edit-copy", WEBKIT_EDITING_COMMAND_COPY, "Copy", "<Control>c"},
    {Kind::kPaste, "edit-paste", WEBKIT_EDITING_COMMAND_PASTE, "Paste", "<Control>v"},
    {Kind::kSelectAll, "edit-select-all", WEBKIT_EDITING_COMMAND_SELECT_ALL, "Select All",
     "<Control>a"},
    {Kind::kQuit, "quit", nullptr, "Quit", "<Control>q"},
};

// The webview that has the keyboard focus in the active window.
WebKitWebView* focused_webview(GtkApplication* application) {
  // Focus may rest on a widget inside the webview, so the search starts at the focus widget and
  // climbs its parents until it meets a webview. It gives nullptr when no window is active,
  // nothing has focus or the focus lies outside a webview.
  GtkWindow* window = gtk_application_get_active_window(application);
  if (window == nullptr) return nullptr;
  for (GtkWidget* widget = gtk_window_get_focus(window); widget != nullptr;
       widget = gtk_widget_get_parent(widget)) {
    if (WEBKIT_IS_WEB_VIEW(widget)) return WEBKIT_WEB_VIEW(widget);
  }
  return nullptr;
}

// One handler serves all the standard actions and tells them apart by name. An editing command
// goes to the webview that has the focus when the action fires; with none focused, nothing
// happens.
void on_edit_action(GSimpleAction* action, GVariant*, gpointer data) {
  auto* application = static_cast<GtkApplication*>(data);
  const char* name = g_action_get_name(G_ACTION(action));
  for (const EditAction& edit : kEditActions) {
    if (std::string_view(edit.action) != name) continue;
    if (edit.command == nullptr) {
      g_application_quit(G_APPLICATION(application));
    } else if (WebKitWebView* view = focused_webview(application)) {
      webkit_web_view_execute_editing_command(view, edit.command);
    }
  }
}

void add_edit_actions(GtkApplication* application) {
  for (const EditAction& edit : kEditActions) {
    GSimpleAction* action = g_simple_action_new(edit.action, nullptr);
    g_signal_connect(action, "activate", G_CALLBACK(on_edit_action), application);
    g_action_map_add_action(G_ACTION_MAP(application), G_ACTION(action));
    // The action map holds its own reference, so the one from creation is given back.
    g_object_unref(action);
    // Only the entry without an editing command gets a real key binding. Binding the editing keys
    // here too would take them from the webview that handles them.
    if (edit.command == nullptr) {
      const std::string detailed = std::string("app.") + edit.action;
      const char* accels[] = {edit.accel, nullptr};
      gtk_application_set_accels_for_action(application, detailed.c_str(), accels);
    }
  }
}

// The action of an item is named after its id, so an item that stays keeps
// its action and accelerator: "menu-item-" and the id where the id is a valid
// action name, else "menu-hex-" and the id's bytes in hexadecimal.
std::string action_name(const std::string& id) {
  // The cast keeps bytes above 0x7f, which may be negative as char, within the range std::isalnum
  // accepts. An empty id is not plain and becomes the bare "menu-hex-".
  const bool plain = !id.empty() && std::all_of(id.begin(), id.end(), [](char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
  });
  // The two prefixes differ, so a plain id cannot collide with an encoded one: "file.open" gives
  // "menu-item-file.open", while "a b" gives "menu-hex-612062".
  if (plain) return "menu-item-" + id;
  constexpr char kDigits[] = "0123456789abcdef";
  std::string name = "menu-hex-";
  for (unsigned char c : id) {
    name += kDigits[c >> 4];
    name += kDigits[c & 0xf];
  }
  return name;
}

// Decides both whether build_entry takes a use of an action and whether action_names lists one to
// drop. The two must agree, or the counts in action_uses_ drift.
bool has_action(const MenuItem& item) {
  return (item.kind == Kind::kItem || item.kind == Kind::kCheck) && item.enabled;
}

// The action of each item of `items` and their submenus that has one, once
// per item, added to `names`.
void action_names(Items items, std::vector<std::string>& names) {
  for (const MenuItem& item : items) {
    if (has_action(item)) names.push_back(action_name(item.id));
    action_names(item.children, names);
  }
}

// Searches depth first and returns the first submenu with this id. The pointer leads into `items`
// itself, so the caller can change the submenu in place, but it lasts only until the vector
// holding it changes.
MenuItem* find_submenu(std::vector<MenuItem>& items, std::string_view id) {
  for (MenuItem& item : items) {
    if (item.kind != Kind::kSubmenu) continue;
    if (item.id == id) return &item;
    if (MenuItem* found = find_submenu(item.children, id)) return found;
  }
  return nullptr;
}

// Goes through the whole tree without stopping at the first match, so check items that share an id
// stay alike.
void set_checks(std::vector<MenuItem>& items, std::string_view id, bool checked) {
  for (MenuItem& item : items) {
    if (item.kind == Kind::kCheck && item.id == id) item.checked = checked;
    set_checks(item.children, id, checked);
  }
}

void on_item_action(GSimpleAction* action, GVariant*, gpointer data) {
  // Only check items have a state. It is flipped here, before the choice is reported, because a
  // connected "activate" handler replaces the toggling that GSimpleAction would otherwise do for a
  // boolean state.
  if (GVariant* checked = g_action_get_state(G_ACTION(action))) {
    const bool now = !g_variant_get_boolean(checked);
    g_variant_unref(checked);
    g_simple_action_set_state(action, g_variant_new_boolean(now));
  }
  // The data is the address of the menu bar's on_chosen_ member, so an action must not outlive the
  // bar in the application's action map; the destructor removes those still counted.
  const auto* on_chosen = static_cast<const std::function<void(const std::string&)>*>(data);
  const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(action), "zelo-item"));
  if (id != nullptr) (*on_chosen)(id);
}

}  // namespace

NativeMenuBar::NativeMenuBar(GtkApplication* application,
                             std::function<void(const std::string&)> on_chosen)
    : application_(application),
      on_chosen_(std::move(on_chosen)),
      bar_model_(g_menu_new()),
      steps_([this](const std::string& name) { drop_action(name); }) {
  gtk_application_set_menubar(application_, G_MENU_MODEL(bar_model_));
  add_edit_actions(application_);
}

NativeMenuBar::~NativeMenuBar() {
  // Both idle callbacks and the signal and weak-reference callbacks below carry a bare pointer to
  // this object, so each is taken back before the object goes. Windows, and their bars, may live
  // longer.
  if (closed_check_ != 0) g_source_remove(closed_check_);
  if (next_slice_ != 0) g_source_remove(next_slice_);
  for_each_bar_menu([this](GtkWidget* menu) {
    g_signal_handlers_disconnect_by_func(menu, reinterpret_cast<gpointer>(&on_menu_closed), this);
  });
  for (const WindowBar& window : window_bars_) g_object_weak_unref(G_OBJECT(window.bar), on_bar_gone, this);
  for (const auto& [name, uses] : action_uses_) {
    g_action_map_remove_action(G_ACTION_MAP(application_), name.c_str());
  }
  for (const auto& [id, menu] : submenus_) g_object_unref(menu);
  g_object_unref(bar_model_);
}

GtkWidget* NativeMenuBar::new_window_bar() {
  // A desktop that shows the application's menu bar itself gets none in the
  // window, as GTK's own application windows do.
  gboolean desktop_shows_menu_bar = FALSE;
  g_object_get(gtk_settings_get_default(), "gtk-shell-shows-menubar", &desktop_shows_menu_bar, nullptr);
  // The caller must expect nullptr here: the window then has no bar of its own, and nothing is
  // recorded for it.
  if (desktop_shows_menu_bar) return nullptr;
  auto view = std::make_unique<MenuView>(G_MENU_MODEL(bar_model_));
  // The bar is built on the view's model, not on bar_model_ directly, so that the view can let
  // items in bit by bit through fill().
  GtkWidget* bar = gtk_popover_menu_bar_new_from_model(view->model());
  // The bar's menus at once, and a small bar whole; the bar builds the
  // widgets of each item as it comes in.
  view->fill(kSliceSteps, g_get_monotonic_time() + kSliceMicroseconds);
  g_object_weak_ref(G_OBJECT(bar), on_bar_gone, this);
  window_bars_.push_back({bar, std::move(view)});
  // What the first fill left over is finished by idle slices.
  make_steps_later();
  return bar;
}

// Runs while the bar is being destroyed, so the pointer serves only for comparison. Erasing the
// entry also destroys its MenuView, and the used-up weak reference needs no removal.
void NativeMenuBar::on_bar_gone(gpointer data, GObject* bar) {
  auto* self = static_cast<NativeMenuBar*>(data);
  std::erase_if(self->window_bars_, [bar](const WindowBar& window) {
    return G_OBJECT(window.bar) == bar;
  });
}

void NativeMenuBar::show_bar(std::vector<MenuItem> bar) {
  // A new bar replaces all content, so submenu changes that waited for the old one are dropped. A
  // change without a submenu id stands for the whole bar.
  waiting_.clear();
  waiting_.push_back({std::nullopt, std::move(bar)});
  apply_when_closed();
}

void NativeMenuBar::show_submenu(std::string_view submenu_id, std::vector<MenuItem> items) {
  // Only the latest content of a submenu is worth showing.
  std::erase_if(waiting_, [&](const Change& change) { return change.submenu_id == submenu_id; });
  // A waiting whole-bar change has no id and survives the erase above, and the new change goes
  // behind it. With the bar and "recent" waiting, a second "recent" leaves the bar first and then
  // the newer "recent", which is then looked up in the new bar.
  waiting_.push_back({std::string(submenu_id), std::move(items)});
  apply_when_closed();
}

void NativeMenuBar::set_checked(std::string_view item_id, bool checked) {
  // The recorded trees are updated along with the live action: a waiting change would otherwise
  // bring back the old check mark, and later comparisons with shown_ would see a difference that
  // is not there.
  set_checks(shown_, item_id, checked);
  for (Change& change : waiting_) set_checks(change.items, item_id, checked);
  const std::string name = action_name(std::string(item_id));
  GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application_), name.c_str());
  if (action != nullptr && g_action_get_state_type(action) != nullptr) {
    // Setting the state does not activate the action, so on_chosen_ is not called for a change
    // made by the program.
    g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(checked));
  }
}

// Relies on how GTK builds the bar: its children are the top-level items, and each item's popover
// is among that item's own children.
template <typename Visit>
void NativeMenuBar::for_each_bar_menu(Visit&& visit) const {
  for (const WindowBar& window : window_bars_) {
    for (GtkWidget* item = gtk_widget_get_first_child(window.bar); item != nullptr;
         item = gtk_widget_get_next_sibling(item)) {
      for (GtkWidget* menu = gtk_widget_get_first_child(item); menu != nullptr;
           menu = gtk_widget_get_next_sibling(menu)) {
        if (GTK_IS_POPOVER(menu)) visit(menu);
      }
    }
  }
}

bool NativeMenuBar::any_menu_open() const {
  bool open = false;
  for_each_bar_menu([&open](GtkWidget* menu) { open = open || gtk_widget_get_mapped(menu); });
  return open;
}

bool NativeMenuBar::work_left() const {
  return !steps_.empty() ||
         std::any_of(window_bars_.begin(), window_bars_.end(),
                     [](const WindowBar& window) { return window.view->filling(); });
}

void NativeMenuBar::apply_when_closed() {
  // This is also where paused work resumes: once a menu has closed there may be no new change,
  // only steps or window bars that make_slice left unfinished.
  if (waiting_.empty()) {
    make_steps_later();
    return;
  }
  if (any_menu_open()) {
    g_debug("menu bar change waits for the open menu to close");
    watch_open_menus();
    return;
  }
  // Read before the loop below queues steps of its own, so that it tells whether older work is
  // still pending.
  const bool none_waiting = steps_.empty();
  std::vector<Change> changes = std::exchange(waiting_, {});
  for (Change& change : changes) {
    if (!change.submenu_id) {
      // An equal bar is left alone, which spares rebuilding its menus and actions.
      if (change.items != shown_) replace_bar(change.items);
      continue;
    }
    // Both lookups already see a bar replaced earlier in this loop, since replace_bar records
    // shown_ and submenus_ at once even though the items are only queued. A change for an unknown
    // submenu, or one with the same content, is dropped.
    MenuItem* shown = find_submenu(shown_, *change.submenu_id);
    auto model = submenus_.find(*change.submenu_id);
    if (shown == nullptr || model == submenus_.end() || shown->children == change.items) continue;
    // The patch is planned against shown_, which describes the menus as they will be after all
    // queued steps, not as they look now. The recorded children are therefore replaced only after
    // refill has read them.
    refill(model->second, shown->children, change.items);
    shown->children = std::move(change.items);
  }
  // A small change with nothing before it is shown at once; the rest a slice
  // per turn, from the next turn on.
  if (none_waiting && steps_.size() <= kSliceSteps) steps_.make(kSliceSteps, G_MAXINT64);
  make_steps_later();
}

void NativeMenuBar::make_steps_later() {
  // A non-zero next_slice_ means a turn is already booked, so repeated calls add no second idle
  // source.
  if (!work_left() || next_slice_ != 0) return;
  // At idle priority, so input, drawing and a new window's first frame come
  // first.
  next_slice_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<NativeMenuBar*>(data);
        // Cleared before the slice runs: make_slice books the next turn through make_steps_later,
        // which would refuse while the id was still set.
        self->next_slice_ = 0;
        self->make_slice();
        return G_SOURCE_REMOVE;
      },
      this);
}

void NativeMenuBar::make_slice() {
  if (any_menu_open()) {
    // Going on once the last menu has closed.
    watch_open_menus();
    return;
  }
  // One deadline covers both the shared model's steps and the filling of the window bars. Whatever
  // does not fit waits for the next turn.
  const gint64 deadline = g_get_monotonic_time() + kSliceMicroseconds;
  steps_.make(kSliceSteps, deadline);
  for (const WindowBar& window : window_bars_) {
    if (g_get_monotonic_time() >= deadline) break;
    window.view->fill(kSliceSteps, deadline);
  }
  make_steps_later();
}

void NativeMenuBar::watch_open_menus() {
  for_each_bar_menu([this](GtkWidget* menu) {
    if (!gtk_widget_get_mapped(menu)) return;
    // Dropping an earlier handler first keeps one per menu, since this runs again for each change
    // or slice that meets an open menu.
    g_signal_handlers_disconnect_by_func(menu, reinterpret_cast<gpointer>(&on_menu_closed), this);
    g_signal_connect(menu, "unmap", G_CALLBACK(&on_menu_closed), this);
  });
}

void NativeMenuBar::on_menu_closed(GtkWidget* popover, gpointer data) {
  auto* self = static_cast<NativeMenuBar*>(data);
  g_signal_handlers_disconnect_by_func(popover, reinterpret_cast<gpointer>(&on_menu_closed), self);
  // One pending check is enough for several menus closing together. If another menu has opened by
  // then, the check finds it open, and the wait starts again on that menu.
  if (self->closed_check_ != 0) return;
  // Looked at once GTK has finished: moving along the bar closes one menu
  // just before it opens the next.
  self->closed_check_ = g_idle_add(
      +[](gpointer data) -> gboolean {
        auto* self = static_cast<NativeMenuBar*>(data);
        self->closed_check_ = 0;
        self->apply_when_closed();
        return G_SOURCE_REMOVE;
      },
      self);
}

void NativeMenuBar::replace_bar(const std::vector<MenuItem>& bar) {
  // Nothing of the shown bar stays, so the steps still waiting on it are moot.
  steps_.abandon();
  g_menu_remove_all(bar_model_);
  // Must come before the loop below: it releases submenus by id, and a new menu that reuses an id
  // would otherwise be the one forgotten.
  forget(shown_);
  // The bar holds the top-level menus themselves (the menu bar shows no
  // sections); inside them separators become section boundaries.
  for (const MenuItem& item : bar) {
    // Entries at the top level that are not submenus get no place in the bar.
    if (item.kind != Kind::kSubmenu) continue;
    GMenu* menu = g_menu_new();
    keep_submenu(item.id, menu);
    // The titles enter the model at once; only their contents are queued as steps.
    g_menu_append_submenu(bar_model_, menu_label(item.text).c_str(), G_MENU_MODEL(menu));
    queue_sections(menu, 0, menu_sections(item.children));
    g_object_unref(menu);
  }
  shown_ = bar;
}

void NativeMenuBar::refill(GMenu* menu, const std::vector<MenuItem>& old_items,
                           const std::vector<MenuItem>& new_items) {
  const MenuPatch patch = plan_menu_patch(old_items, new_items);

  // Submenu ids are let go before the new items claim them; actions only
  // once the removed items are gone, so that an item that comes back keeps
  // its action.
  for (const SectionPatch& section : patch.changed) forget_submenus(section.removed);
  for (Items section : patch.removed_sections) forget_submenus(section);

  for (const SectionPatch& change : patch.changed) {
    const int section = static_cast<int>(change.section);
    // Removes from the highest position down, so the positions still to be removed do not shift.
    // With at = 2 and three removed items, it removes 4, 3 and 2; the added items then go in at 2,
    // 3 and so on.
    for (std::size_t i = change.at + change.removed.size(); i-- > change.at;) {
      steps_.remove(menu, section, static_cast<int>(i));
    }
    for (std::size_t i = 0; i < change.added.size(); ++i) {
      queue_item(menu, section, static_cast<int>(change.at + i), change.added[i]);
    }
  }
  // Whole sections also go from the last one down. With one common section and two removed,
  // sections 2 and 1 go, which leaves section 1 as the place of the first added section.
  for (std::size_t i = patch.common_sections + patch.removed_sections.size(); i-- > patch.common_sections;) {
    steps_.remove(menu, MenuSteps::kWholeMenu, static_cast<int>(i));
  }
  queue_sections(menu, patch.common_sections, patch.added_sections);

  std::vector<std::string> gone;
  for (const SectionPatch& section : patch.changed) action_names(section.removed, gone);
  for (Items section : patch.removed_sections) action_names(section, gone);
  // The added items took their uses while being queued above. An item that is removed and added
  // again goes from one use to two and back to one, so its action is not removed in between.
  steps_.drop_actions(std::move(gone));
}

void NativeMenuBar::queue_sections(GMenu* menu, std::size_t first_section,
                                   const std::vector<Items>& runs) {
  for (std::size_t s = 0; s < runs.size(); ++s) {
    GMenu* section = g_menu_new();
    GMenuItem* entry = g_menu_item_new_section(nullptr, G_MENU_MODEL(section));
    // The section enters empty and its items follow as steps of their own, so a long section can
    // spread over several slices.
    steps_.insert(menu, MenuSteps::kWholeMenu, MenuSteps::kAtEnd, entry);
    g_object_unref(entry);
    g_object_unref(section);
    for (const MenuItem& item : runs[s]) {
      // The section is addressed by its number in the menu, which holds because sections are
      // appended in order after the first_section ones already there: with first_section 1, the
      // second run fills section 2.
      queue_item(menu, static_cast<int>(first_section + s), MenuSteps::kAtEnd, item);
    }
  }
}

void NativeMenuBar::queue_item(GMenu* menu, int section, int at, const MenuItem& item) {
  if (item.kind != Kind::kSubmenu) {
    GMenuItem* entry = build_entry(item);
    steps_.insert(menu, section, at, entry);
    g_object_unref(entry);
    return;
  }
  // The submenu enters empty, so that its items' widgets are built a slice
  // at a time as well.
  GMenu* submenu = g_menu_new();
  // Recorded right away, before the step that inserts it has run, so a change to this submenu
  // finds its model even while the submenu is still queued.
  keep_submenu(item.id, submenu);
  GMenuItem* entry = g_menu_item_new_submenu(menu_label(item.text).c_str(), G_MENU_MODEL(submenu));
  steps_.insert(menu, section, at, entry);
  g_object_unref(entry);
  queue_sections(submenu, 0, menu_sections(item.children));
  g_object_unref(submenu);
}

GMenuItem* NativeMenuBar::build_entry(const MenuItem& item) {
  // The standard kinds share the fixed actions made by add_edit_actions, so they take no use in
  // action_uses_. A kind that is not in the table falls through to the entry below and, having no
  // action, is shown insensitive.
  if (item.kind != Kind::kItem && item.kind != Kind::kCheck) {
    for (const EditAction& edit : kEditActions) {
      if (edit.kind != item.kind) continue;
      GMenuItem* entry = g_menu_item_new(menu_label(item.text.empty() ? edit.text : item.text).c_str(),
                                         (std::string("app.") + edit.action).c_str());
      // The attribute only displays the key next to the item; it binds nothing.
      g_menu_item_set_attribute(entry, "accel", "s", edit.accel);
      return entry;
    }
  }
  GMenuItem* entry = g_menu_item_new(menu_label(item.text).c_str(), nullptr);
  const std::string accel = gtk_accelerator(item.accelerator);
  if (!has_action(item)) {
    // No such action: GTK shows the item insensitive.
    g_menu_item_set_action_and_target_value(entry, "app.menu-disabled", nullptr);
    // A disabled item still shows its key, but as a mere attribute, so this entry does not bind
    // it.
    if (!accel.empty()) g_menu_item_set_attribute(entry, "accel", "s", accel.c_str());
    return entry;
  }
  const std::string name = action_name(item.id);
  // Counted when the entry is built, not when its step runs, so the action exists before the item
  // appears.
  use_action(item, name);
  const std::string detailed = "app." + name;
  g_menu_item_set_detailed_action(entry, detailed.c_str());
  if (!accel.empty()) {
    const char* accels[] = {accel.c_str(), nullptr};
    gtk_application_set_accels_for_action(application_, detailed.c_str(), accels);
  }
  return entry;
}

void NativeMenuBar::keep_submenu(const std::string& id, GMenu* menu) {
  // A submenu without an id cannot be addressed by show_submenu, so it is not recorded.
  if (id.empty()) return;
  auto [kept, added] = submenus_.try_emplace(id, menu);
  // When an id occurs twice, the later menu takes its place and the reference to the earlier one
  // is released. The map owns one reference per entry, apart from the caller's own.
  if (!added) {
    g_object_unref(kept->second);
    kept->second = menu;
  }
  g_object_ref(menu);
}

// Drops the actions at once, unlike refill, which queues the drops behind its steps. That suits
// replace_bar, where the items have already left the model.
void NativeMenuBar::forget(Items items) {
  forget_submenus(items);
  std::vector<std::string> gone;
  action_names(items, gone);
  for (const std::string& name : gone) drop_action(name);
}

void NativeMenuBar::forget_submenus(Items items) {
  for (const MenuItem& item : items) {
    if (item.kind != Kind::kSubmenu) continue;
    if (auto found = submenus_.find(item.id); found != submenus_.end()) {
      g_object_unref(found->second);
      submenus_.erase(found);
    }
    forget_submenus(item.children);
  }
}

void NativeMenuBar::use_action(const MenuItem& item, const std::string& name) {
  const bool check = item.kind == Kind::kCheck;
  // A new name starts at 0, so the first use falls through and creates the action; later uses only
  // raise the count and, for a stateful action, take over the newest check state.
  if (action_uses_[name]++ > 0) {
    GAction* action = g_action_map_lookup_action(G_ACTION_MAP(application_), name.c_str());
    if (check && action != nullptr && g_action_get_state_type(action) != nullptr) {
      g_simple_action_set_state(G_SIMPLE_ACTION(action), g_variant_new_boolean(item.checked));
    }
    return;
  }
  GSimpleAction* action = check ? g_simple_action_new_stateful(name.c_str(), nullptr,
                                                               g_variant_new_boolean(item.checked))
                                : g_simple_action_new(name.c_str(), nullptr);
  // The action owns a copy of the id, because the item it came from may be gone when the user
  // chooses it. on_item_action reads it back, which also undoes the hexadecimal naming.
  g_object_set_data_full(G_OBJECT(action), "zelo-item", g_strdup(item.id.c_str()), g_free);
  g_signal_connect(action, "activate", G_CALLBACK(on_item_action), &on_chosen_);
  g_action_map_add_action(G_ACTION_MAP(application_), G_ACTION(action));
  g_object_unref(action);
}

void NativeMenuBar::drop_action(const std::string& name) {
  auto found = action_uses_.find(name);
  // Takes one use away and goes on only at the last one: from 2 it falls to 1 and returns, from 1
  // it reaches 0 and the action goes. An unknown name is ignored.
  if (found == action_uses_.end() || --found->second > 0) return;
  action_uses_.erase(found);
  g_action_map_remove_action(G_ACTION_MAP(application_), name.c_str());
  // A vanished item's accelerator no longer fires.
  const std::string detailed = "app." + name;
  const char* none[] = {nullptr};
  gtk_application_set_accels_for_action(application_, detailed.c_str(), none);
}

// Turns an accelerator such as "CmdOrCtrl+Shift+=" into GTK's form, here "<Control><Shift>equal".
// The result is empty for empty or unreadable input, which build_entry treats as no accelerator.
std::string gtk_accelerator(std::string_view accelerator) {
  if (accelerator.empty()) return {};
  std::string out;
  std::string_view rest = accelerator;
  std::string key;
  while (!rest.empty()) {
    size_t plus = rest.find('+', 1);
    std::string_view part = plus == std::string_view::npos ? rest : rest.substr(0, plus);
    rest = plus == std::string_view::npos ? std::string_view{} : rest.substr(plus + 1);
    // Whatever is followed by more text must be a modifier, and an unknown one voids the whole
    // accelerator. The last part is the key, so "Ctrl+" fails: "Ctrl" then stands in the key's
    // place and is no key.
    if (!rest.empty()) {
      if (part == "CmdOrCtrl" || part == "CommandOrControl" || part == "Ctrl" || part == "Control") {
        out += "<Control>";
      } else if (part == "Shift") {
        out += "<Shift>";
      } else if (part == "Alt" || part == "Option") {
        out += "<Alt>";
      } else if (part == "Super" || part == "Meta") {
        out += "<Super>";
      } else {
        return {};
      }
      continue;
    }
    static const std::pair<std::string_view, std::string_view> kNames[] = {
        {"Plus", "plus"},     {"=", "equal"},          {"-", "minus"},        {",", "comma"},
        {".", "period"},      {"/", "slash"},          {"[", "bracketleft"},  {"]", "bracketright"},
        {";", "semicolon"},   {"'", "apostrophe"},     {"`", "grave"},        {"\\", "backslash"},
        {"Space", "space"},   {"Enter", "Return"},     {"Return", "Return"},  {"Esc", "Escape"},
        {"Escape", "Escape"}, {"Backspace", "BackSpace"}, {"Delete", "Delete"}, {"Tab", "Tab"},
        {"Left", "Left"},     {"Right", "Right"},      {"Up", "Up"},          {"Down", "Down"},
        {"PageUp", "Page_Up"}, {"PageDown", "Page_Down"}, {"Home", "Home"},   {"End", "End"},
    };
    key.clear();
    for (const auto& [name, gtk_name] : kNames) {
      if (part == name) key = gtk_name;
    }
    if (key.empty()) {
      if (part.size() == 1 && std::isalnum(static_cast<unsigned char>(part[0]))) {
        // Letters are lowered, as Shift is expressed by its own modifier: "Ctrl+K" becomes
        // "<Control>k".
        key = std::string(1, static_cast<char>(std::tolower(static_cast<unsigned char>(part[0]))));
      } else if (part.size() >= 2 && part[0] == 'F' && std::isdigit(static_cast<unsigned char>(part[1]))) {
        // Checks only the start of a function key's name; GTK's parser below rejects what is not a
        // real key.
        key = std::string(part);
      } else {
        return {};
      }
    }
    out += key;
  }
  guint keyval = 0;
  GdkModifierType modifiers{};
  if (!gtk_accelerator_parse(out.c_str(), &keyval, &modifiers) || keyval == 0) return {};
  return out;
}

// Doubles underscores because GTK reads a single one as the mark of a mnemonic: "my_file" becomes
// "my__file" and is shown as written. Going byte by byte is sound, since in valid UTF-8 the byte
// of '_' does not occur inside a longer character.
std::string menu_label(std::string_view text) {
  std::string out;
  for (char c : valid_utf8(std::string(text))) {
    out += c;
    if (c == '_') out += '_';
  }
  return out;
}

}  // namespace zelo::shell::gtk

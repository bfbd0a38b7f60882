#pragma once

// The application's menu bar as GTK shows it: a GMenu per menu, holding one
// section per run of items between separators, and an action per item.
//
// A change touches only what differs: a submenu keeps its GMenu, a section
// whose items stay the same is left alone, and inside a changed section only
// the items between the unchanged first and last ones are replaced. An item
// keeps its action (named after its id) while it stays.
//
// Each window shows its own view of these models (MenuView), filled a slice
// per turn when the window opens, so that a new window beside thousands of
// bookmarks shows at once.
//
// An open menu of the bar builds its widgets from these models and breaks
// when one changes under it. So while any menu of the bar is open in any
// window, changes wait; once the last one has closed, the latest content of
// each changed menu is shown.
//
// Each window's bar builds an item's widgets as the item enters a model, so a
// change is made a slice of items per turn of the main loop (MenuSteps): a
// menu of thousands of bookmarks fills over a few seconds without holding the
// loop. A submenu enters empty and its items follow it. What `shown_` holds is
// what the models hold once the waiting steps are made, and later changes are
// planned against it; the steps too wait while a menu is open.

#include <gtk/gtk.h>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"
#include "shell_gtk/menu_steps.h"
#include "shell_gtk/menu_view.h"

namespace zelo::shell::gtk {

class NativeMenuBar {
 public:
  // Installs an empty bar as the application's menu bar model, with the
  // actions of the platform's own items (editing commands and quit).
  // `on_chosen` hears the id of every item the person chooses.
  NativeMenuBar(GtkApplication* application, std::function<void(const std::string&)> on_chosen);
  ~NativeMenuBar();
  NativeMenuBar(const NativeMenuBar&) = delete;
  NativeMenuBar& operator=(const NativeMenuBar&) = delete;

  // Main thread only.
  // A menu bar widget for a new window, showing the bar as it is and every
  // later change; none where the desktop shows the bar itself.
  GtkWidget* new_window_bar();
  // Shows `bar` in place of the whole bar.
  void show_bar(std::vector<MenuItem> bar);
  // Shows `items` as the items of the submenu with that id; nothing when the
  // shown bar has no such submenu by then.
  void show_submenu(std::string_view submenu_id, std::vector<MenuItem> items);
  // Sets the check mark of the check items with that id at once: a mark is
  // an action's state, which an open menu follows.
  void set_checked(std::string_view item_id, bool checked);

 private:
  // A change waiting for the menus to close: the whole bar, or one submenu.
  struct Change {
    std::optional<std::string> submenu_id;  // nothing: the whole bar
    std::vector<MenuItem> items;
  };

  // A window's bar and the view of the models it shows.
  struct WindowBar {
    GtkWidget* bar;
    std::unique_ptr<MenuView> view;
  };

  // Calls `visit` with the menu of each top-level item of each window's
  // bar. A submenu of one opens only while that menu is open.
  template <typename Visit>
  void for_each_bar_menu(Visit&& visit) const;
  // Whether a menu of the bar is open in any window of the application.
  bool any_menu_open() const;
  // Whether steps or a window's view still wait to be made.
  bool work_left() const;
  static void on_bar_gone(gpointer self, GObject* bar);
  void apply_when_closed();
  // A slice of steps builds the widgets of at most this many items in every
  // window, and ends early once it has taken this long.
  static constexpr std::size_t kSliceSteps = 200;
  static constexpr gint64 kSliceMicroseconds = 8000;
  // Makes the waiting steps a slice per turn, and fills the windows' views
  // as far, from the next turn on, holding back while a menu is open.
  void make_steps_later();
  void make_slice();
  void watch_open_menus();
  static void on_menu_closed(GtkWidget* popover, gpointer self);

  void replace_bar(const std::vector<MenuItem>& bar);
  void refill(GMenu* menu, const std::vector<MenuItem>& old_items,
              const std::vector<MenuItem>& new_items);
  // Queues appending a section per run of `items` to the empty or sectioned
  // `menu`, whose first new section gets the index `first_section`.
  void queue_sections(GMenu* menu, std::size_t first_section,
                      const std::vector<std::span<const MenuItem>>& runs);
  // Queues inserting `item` (and then its submenu's items) at `at` in section
  // `section` of `menu`.
  void queue_item(GMenu* menu, int section, int at, const MenuItem& item);
  GMenuItem* build_entry(const MenuItem& item);
  void keep_submenu(const std::string& id, GMenu* menu);
  // Undo what building `items` registered: their submenus' models and their
  // actions.
  void forget(std::span<const MenuItem> items);
  void forget_submenus(std::span<const MenuItem> items);

  void use_action(const MenuItem& item, const std::string& name);
  void drop_action(const std::string& name);

  GtkApplication* application_;
  std::function<void(const std::string&)> on_chosen_;
  GMenu* bar_model_;
  std::vector<MenuItem> shown_;
  // The GMenu of every shown submenu that has an id (a reference each).
  std::map<std::string, GMenu*, std::less<>> submenus_;
  // How many shown items use each action.
  std::map<std::string, int, std::less<>> action_uses_;
  std::vector<Change> waiting_;
  MenuSteps steps_;
  std::vector<WindowBar> window_bars_;
  guint closed_check_ = 0;  // idle source that looks again once a menu closed
  guint next_slice_ = 0;    // idle source that makes the next slice of steps
};

// A GTK accelerator ("<Control><Shift>n") for a menu accelerator text
// ("CmdOrCtrl+Shift+N"), or "" when it names no key GTK knows.
std::string gtk_accelerator(std::string_view accelerator);

// A menu item's text as GTK shows it literally (underscores are doubled, as
// GTK reads a single one as the mark of the access key).
std::string menu_label(std::string_view text);

}  // namespace zelo::shell::gtk

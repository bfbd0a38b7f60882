#pragma once

// A window's own view of the application's menu bar model.
//
// GTK builds the widgets of every item of a menu bar's model as the bar is
// made, submenus included, shown or not: a bar over ten thousand bookmarks
// holds the main loop for a second when a window opens. A window's bar shows
// a MenuView of the model instead. The view starts with none of the model's
// items and takes them in a few at a time (`fill`), the items of a menu
// before those of its submenus; a menu whose items are all in follows the
// model's changes as they come. Each menu of the view always holds a leading
// run of the items of the model's menu, in the model's order.

#include <gio/gio.h>

#include <cstddef>
#include <memory>

namespace zelo::shell::gtk {

class MenuView {
 public:
  explicit MenuView(GMenuModel* model);
  ~MenuView();
  MenuView(const MenuView&) = delete;
  MenuView& operator=(const MenuView&) = delete;

  // The view as a menu model for a bar (the view keeps it).
  GMenuModel* model() const { return root_; }
  // Whether items of the model are still left out.
  bool filling() const;
  // Takes in items of the model until `limit` are in or the monotonic clock
  // (g_get_monotonic_time) has passed `deadline`.
  void fill(std::size_t limit, gint64 deadline);

  struct Queue;

 private:
  std::shared_ptr<Queue> queue_;
  GMenuModel* root_;
};

}  // namespace zelo::shell::gtk

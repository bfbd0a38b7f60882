#pragma once

// Finding a window's menu bar widget in tests and benchmarks.

#include <gtk/gtk.h>

namespace zelo::testing_support {

// The menu bar widget inside `widget` (itself included), wherever it sits, or null.
inline GtkWidget* menu_bar_in(GtkWidget* widget) {
  if (GTK_IS_POPOVER_MENU_BAR(widget)) return widget;
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* bar = menu_bar_in(child)) return bar;
  }
  return nullptr;
}

}  // namespace zelo::testing_support

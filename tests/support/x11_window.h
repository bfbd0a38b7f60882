#pragma once

// The X window of a GTK window, for tools that address windows by their X
// id. Kept apart from the tests: the X headers define macros (None, Bool,
// Status) that clash with GoogleTest's names.

#include <gtk/gtk.h>

namespace zelo::shell::gtk {

// The X id of the window's surface (0 when it has none).
unsigned long x11_window_id(GtkWindow* window);

}  // namespace zelo::shell::gtk

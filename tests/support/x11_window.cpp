#include "x11_window.h"

#include <gdk/x11/gdkx.h>

namespace zelo::shell::gtk {

unsigned long x11_window_id(GtkWindow* window) {
  GdkSurface* surface = gtk_native_get_surface(GTK_NATIVE(window));
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return 0;
  return gdk_x11_surface_get_xid(surface);
}

}  // namespace zelo::shell::gtk

#include "x_click.h"

// Apart from the other test sources: the X headers define macros (None,
// Bool, KeyPress) that clash with names there.
#include <gdk/x11/gdkx.h>

#include <string>

namespace zelo::testing_support {

bool click_in_widget(GtkWidget* widget, double x, double y) {
  GtkNative* native = gtk_widget_get_native(widget);
  if (native == nullptr) return false;
  GdkSurface* surface = gtk_native_get_surface(native);
  if (surface == nullptr || !GDK_IS_X11_SURFACE(surface)) return false;
  graphene_point_t in = GRAPHENE_POINT_INIT(static_cast<float>(x), static_cast<float>(y));
  graphene_point_t out;
  if (!gtk_widget_compute_point(widget, GTK_WIDGET(native), &in, &out)) return false;
  // The native widget sits inside its surface past the client-side shadow.
  double surface_x = 0;
  double surface_y = 0;
  gtk_native_get_surface_transform(native, &surface_x, &surface_y);
  const std::string command = "xdotool mousemove --window " + std::to_string(gdk_x11_surface_get_xid(surface)) +
                              " " + std::to_string(static_cast<int>(out.x + surface_x)) + " " +
                              std::to_string(static_cast<int>(out.y + surface_y)) + " click 1";
  gint status = 0;
  if (!g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr)) return false;
  return g_spawn_check_wait_status(status, nullptr);
}

}  // namespace zelo::testing_support

#pragma once

// Real mouse clicks on a widget of the GTK shell under an X server, sent
// through the X test extension (the `xdotool` program), so the engine and the
// shell see them as a person's input.

#include <gtk/gtk.h>

namespace zelo::testing_support {

// Presses and releases the first mouse button at (x, y), in the widget's own
// logical pixels. False when the point or the window cannot be found, or the
// click could not be sent.
bool click_in_widget(GtkWidget* widget, double x, double y);

}  // namespace zelo::testing_support

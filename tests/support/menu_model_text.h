#pragma once

// Reading the text attributes of a GMenuModel's items in tests.

#include <gio/gio.h>

#include <string>

namespace zelo::testing_support {

// The text attribute (G_MENU_ATTRIBUTE_LABEL, G_MENU_ATTRIBUTE_ACTION, ...)
// of the item at `index`, or "" when it has none.
inline std::string menu_item_text(GMenuModel* menu, int index, const char* attribute) {
  gchar* text = nullptr;
  if (!g_menu_model_get_item_attribute(menu, index, attribute, "s", &text)) return {};
  std::string out = text;
  g_free(text);
  return out;
}

}  // namespace zelo::testing_support

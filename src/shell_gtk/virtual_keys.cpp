#include "shell_gtk/virtual_keys.h"

#include <gdk/gdkkeysyms.h>

namespace zelo::shell::gtk {
namespace {

struct KeyCode {
  std::uint32_t keyval;
  std::uint32_t virtual_key;
};

// Keys whose code is not found by a range below. Keypad keys read as their
// navigation meaning while Num Lock is off, as on Windows.
constexpr KeyCode kKeyCodes[] = {
    {GDK_KEY_BackSpace, 0x08},  {GDK_KEY_Tab, 0x09},         {GDK_KEY_ISO_Left_Tab, 0x09},
    {GDK_KEY_Return, 0x0D},     {GDK_KEY_KP_Enter, 0x0D},    {GDK_KEY_Pause, 0x13},
    {GDK_KEY_Escape, 0x1B},     {GDK_KEY_space, 0x20},       {GDK_KEY_Page_Up, 0x21},
    {GDK_KEY_KP_Page_Up, 0x21}, {GDK_KEY_Page_Down, 0x22},   {GDK_KEY_KP_Page_Down, 0x22},
    {GDK_KEY_End, 0x23},        {GDK_KEY_KP_End, 0x23},      {GDK_KEY_Home, 0x24},
    {GDK_KEY_KP_Home, 0x24},    {GDK_KEY_Left, 0x25},        {GDK_KEY_KP_Left, 0x25},
    {GDK_KEY_Up, 0x26},         {GDK_KEY_KP_Up, 0x26},       {GDK_KEY_Right, 0x27},
    {GDK_KEY_KP_Right, 0x27},   {GDK_KEY_Down, 0x28},        {GDK_KEY_KP_Down, 0x28},
    {GDK_KEY_Insert, 0x2D},     {GDK_KEY_KP_Insert, 0x2D},   {GDK_KEY_Delete, 0x2E},
    {GDK_KEY_KP_Delete, 0x2E},  {GDK_KEY_KP_Multiply, 0x6A}, {GDK_KEY_KP_Add, 0x6B},
    {GDK_KEY_KP_Separator, 0x6C}, {GDK_KEY_KP_Subtract, 0x6D}, {GDK_KEY_KP_Decimal, 0x6E},
    {GDK_KEY_KP_Divide, 0x6F},  {GDK_KEY_semicolon, 0xBA},   {GDK_KEY_equal, 0xBB},
    // Where "+" is a key of its own without Shift (German and Nordic
    // layouts), Windows names that key 0xBB as well.
    {GDK_KEY_plus, 0xBB},       {GDK_KEY_comma, 0xBC},       {GDK_KEY_minus, 0xBD},
    {GDK_KEY_period, 0xBE},     {GDK_KEY_slash, 0xBF},       {GDK_KEY_grave, 0xC0},
    {GDK_KEY_bracketleft, 0xDB}, {GDK_KEY_backslash, 0xDC},  {GDK_KEY_bracketright, 0xDD},
    {GDK_KEY_apostrophe, 0xDE},
};

}  // namespace

std::optional<std::uint32_t> virtual_key_for_keyval(std::uint32_t keyval) {
  if (keyval >= GDK_KEY_0 && keyval <= GDK_KEY_9) return 0x30 + (keyval - GDK_KEY_0);
  if (keyval >= GDK_KEY_a && keyval <= GDK_KEY_z) return 0x41 + (keyval - GDK_KEY_a);
  if (keyval >= GDK_KEY_A && keyval <= GDK_KEY_Z) return 0x41 + (keyval - GDK_KEY_A);
  if (keyval >= GDK_KEY_KP_0 && keyval <= GDK_KEY_KP_9) return 0x60 + (keyval - GDK_KEY_KP_0);
  if (keyval >= GDK_KEY_F1 && keyval <= GDK_KEY_F24) return 0x70 + (keyval - GDK_KEY_F1);
  for (const KeyCode& code : kKeyCodes) {
    if (code.keyval == keyval) return code.virtual_key;
  }
  return std::nullopt;
}

}  // namespace zelo::shell::gtk

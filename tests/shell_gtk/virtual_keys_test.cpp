#include <gdk/gdkkeysyms.h>
#include <gtest/gtest.h>

#include <optional>

#include "shell_gtk/virtual_keys.h"

namespace zelo::shell::gtk {
namespace {

TEST(VirtualKeys, TheUnshiftedKeyGivesItsWindowsCode) {
  struct Case {
    std::uint32_t keyval;
    std::optional<std::uint32_t> code;
  };
  const Case cases[] = {
      {GDK_KEY_Tab, 0x09},          {GDK_KEY_ISO_Left_Tab, 0x09}, {GDK_KEY_Page_Up, 0x21},
      {GDK_KEY_KP_Page_Up, 0x21},   {GDK_KEY_Page_Down, 0x22},    {GDK_KEY_Left, 0x25},
      {GDK_KEY_Right, 0x27},        {GDK_KEY_0, 0x30},            {GDK_KEY_9, 0x39},
      {GDK_KEY_a, 0x41},            {GDK_KEY_f, 0x46},            {GDK_KEY_F, 0x46},
      {GDK_KEY_t, 0x54},            {GDK_KEY_T, 0x54},            {GDK_KEY_z, 0x5A},
      {GDK_KEY_KP_0, 0x60},         {GDK_KEY_KP_9, 0x69},         {GDK_KEY_KP_Add, 0x6B},
      {GDK_KEY_KP_Subtract, 0x6D},  {GDK_KEY_F1, 0x70},           {GDK_KEY_F5, 0x74},
      {GDK_KEY_F24, 0x87},          {GDK_KEY_equal, 0xBB},        {GDK_KEY_plus, 0xBB},
      {GDK_KEY_comma, 0xBC},        {GDK_KEY_minus, 0xBD},        {GDK_KEY_period, 0xBE},
      {GDK_KEY_Escape, 0x1B},       {GDK_KEY_space, 0x20},
      {GDK_KEY_Control_L, std::nullopt}, {GDK_KEY_Shift_L, std::nullopt},
      {GDK_KEY_ISO_Level3_Shift, std::nullopt}, {GDK_KEY_eacute, std::nullopt},
      {GDK_KEY_tslash, std::nullopt},  // AltGr+T on many layouts
      {0, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(virtual_key_for_keyval(c.keyval), c.code) << std::hex << c.keyval;
}

}  // namespace
}  // namespace zelo::shell::gtk

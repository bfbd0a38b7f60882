#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "browser/shortcuts/shortcut_table.h"

namespace zelo::browser {
namespace {

struct Case {
  std::uint32_t key;
  bool ctrl, shift, alt;
  std::optional<std::string_view> action;
};

TEST(ShortcutTable, EachKeyWithItsModifiersGivesAtMostOneAction) {
  const std::optional<std::string_view> none;
  const Case cases[] = {
      // key   ctrl   shift  alt
      {0x09, true, false, false, "next-tab"},
      {0x09, true, true, false, "previous-tab"},
      {0x09, true, false, true, none},
      {0x09, false, false, false, none},
      {0x21, true, false, false, "previous-tab"},
      {0x21, true, true, false, none},
      {0x22, true, false, false, "next-tab"},
      {0x25, false, false, true, "go-back"},
      {0x25, true, false, true, none},
      {0x25, false, true, true, none},
      {0x27, false, false, true, "go-forward"},
      {0x27, false, false, false, none},
      {0x30, true, false, false, "zoom-reset"},
      {0x30, true, true, false, none},  // Ctrl+Shift+0
      {0x46, true, false, false, "find"},
      {0x4C, true, false, false, "focus-address"},
      {0x4E, true, true, false, "new-private-tab"},
      {0x4E, true, false, false, none},
      {0x52, true, false, false, "reload"},
      {0x54, true, false, false, "new-tab"},
      {0x54, true, true, false, "reopen-closed-tab"},
      {0x54, false, false, false, none},  // a plain T is the page's
      {0x54, true, false, true, none},    // Ctrl+Alt+T, as AltGr sends it on Windows
      {0x57, true, false, false, "close-tab"},
      {0x57, true, true, false, none},  // Ctrl+Shift+W
      {0x60, true, false, false, "zoom-reset"},
      {0x6B, true, false, false, "zoom-in"},
      {0x6D, true, false, false, "zoom-out"},
      {0x74, false, false, false, "reload"},
      {0x74, true, false, false, none},  // Ctrl+F5
      {0x74, false, true, false, none},  // Shift+F5
      {0xBB, true, false, false, "zoom-in"},
      {0xBB, true, true, false, "zoom-in"},  // Ctrl++
      {0xBB, true, true, true, none},
      {0xBB, false, true, false, none},
      {0xBC, true, false, false, "settings"},
      {0xBC, true, true, false, none},
      {0xBD, true, false, false, "zoom-out"},
      {0xBD, true, true, false, none},  // Ctrl+Shift+-
      {0x08, true, false, false, none},
      {0xBE, true, false, false, none},
      {0x41, true, false, false, none},  // Ctrl+A stays the page's select-all
  };
  for (const Case& c : cases) {
    EXPECT_EQ(shortcut_action(c.key, c.ctrl, c.shift, c.alt), c.action)
        << std::hex << c.key << " ctrl=" << c.ctrl << " shift=" << c.shift << " alt=" << c.alt;
  }
}

TEST(ShortcutTable, NoKeyOutsideTheTableGivesAnActionWithAnyModifiers) {
  const std::uint32_t keys[] = {0x09, 0x21, 0x22, 0x25, 0x27, 0x30, 0x46, 0x4C, 0x4E, 0x52, 0x54,
                                0x57, 0x60, 0x6B, 0x6D, 0x74, 0xBB, 0xBC, 0xBD};
  int actions = 0;
  for (std::uint32_t key = 0; key < 0x200; ++key) {
    for (int modifiers = 0; modifiers < 8; ++modifiers) {
      const bool listed = std::find(std::begin(keys), std::end(keys), key) != std::end(keys);
      const auto action = shortcut_action(key, modifiers & 1, modifiers & 2, modifiers & 4);
      if (!listed) {
        EXPECT_FALSE(action) << std::hex << key;
      }
      if (action) ++actions;
    }
  }
  EXPECT_EQ(actions, 22);  // 21 rows, the "=" row for both Shift states
}

TEST(ShortcutTable, OnlyFiveActionsMoveTheFocusToTheUi) {
  for (std::string_view action : {"find", "new-tab", "settings", "focus-address", "new-private-tab"}) {
    EXPECT_TRUE(shortcut_focuses_ui(action)) << action;
  }
  for (std::string_view action : {"close-tab", "reload", "next-tab", "previous-tab", "go-back",
                                  "go-forward", "reopen-closed-tab", "zoom-in", "zoom-out", "zoom-reset"}) {
    EXPECT_FALSE(shortcut_focuses_ui(action)) << action;
  }
}

}  // namespace
}  // namespace zelo::browser

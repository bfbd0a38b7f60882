/*
 * Maps a key press to an action name by comparing it with a fixed table, row by row, until one
 * fits. Nothing here changes at run time, so calls need no lock, and the returned names are string
 * literals that stay valid for the whole program.
 */
#include "browser/shortcuts/shortcut_table.h"

namespace zelo::browser {
namespace {

// Which modifiers a shortcut needs: each must be down or up, or (for Shift
// only) either.
enum class Shift { kUp, kDown, kEither };

// Ctrl and Alt are plain flags that must match exactly; Shift alone has a third state.
struct Shortcut {
  std::uint32_t virtual_key;
  bool ctrl;
  Shift shift;
  bool alt;
  std::string_view action;
};

// No two rows fit the same press, so their order does not matter. A new row that overlaps an
// earlier one would never be reached. Action names are compared as text elsewhere: a name starting
// with "zoom-" is handled as a zoom action.
constexpr Shortcut kShortcuts[] = {
    {0x09, true, Shift::kUp, false, "next-tab"},             // Ctrl+Tab
    {0x09, true, Shift::kDown, false, "previous-tab"},       // Ctrl+Shift+Tab
    {0x21, true, Shift::kUp, false, "previous-tab"},         // Ctrl+Page Up
    {0x22, true, Shift::kUp, false, "next-tab"},             // Ctrl+Page Down
    {0x25, false, Shift::kUp, true, "go-back"},              // Alt+Left
    {0x27, false, Shift::kUp, true, "go-forward"},           // Alt+Right
    {0x30, true, Shift::kUp, false, "zoom-reset"},           // Ctrl+0
    {0x46, true, Shift::kUp, false, "find"},                 // Ctrl+F
    {0x4C, true, Shift::kUp, false, "focus-address"},        // Ctrl+L
    {0x4E, true, Shift::kDown, false, "new-private-tab"},    // Ctrl+Shift+N
    {0x52, true, Shift::kUp, false, "reload"},               // Ctrl+R
    {0x54, true, Shift::kUp, false, "new-tab"},              // Ctrl+T
    {0x54, true, Shift::kDown, false, "reopen-closed-tab"},  // Ctrl+Shift+T
    {0x57, true, Shift::kUp, false, "close-tab"},            // Ctrl+W
    {0x60, true, Shift::kUp, false, "zoom-reset"},           // Ctrl+keypad 0
    {0x6B, true, Shift::kUp, false, "zoom-in"},              // Ctrl+keypad +
    {0x6D, true, Shift::kUp, false, "zoom-out"},             // Ctrl+keypad -
    {0x74, false, Shift::kUp, false, "reload"},              // F5
    {0xBB, true, Shift::kEither, false, "zoom-in"},          // Ctrl+= and Ctrl++
    {0xBC, true, Shift::kUp, false, "settings"},             // Ctrl+,
    {0xBD, true, Shift::kUp, false, "zoom-out"},             // Ctrl+-
};

bool shift_matches(Shift wanted, bool shift) {
  switch (wanted) {
    case Shift::kUp: return !shift;
    case Shift::kDown: return shift;
    case Shift::kEither: return true;
  }
  return false;
}

}  // namespace

std::optional<std::string_view> shortcut_action(std::uint32_t virtual_key, bool ctrl, bool shift,
                                                bool alt) {
  for (const Shortcut& shortcut : kShortcuts) {
    // Ctrl+Shift+T (0x54) fails the "new-tab" row, which wants Shift up, and fits the next one,
    // "reopen-closed-tab". With Alt down as well neither row fits, and since no row asks for both
    // Ctrl and Alt, such presses give no action.
    if (shortcut.virtual_key == virtual_key && shortcut.ctrl == ctrl && shortcut.alt == alt &&
        shift_matches(shortcut.shift, shift)) {
      return shortcut.action;
    }
  }
  return std::nullopt;
}

// An action left out here, such as "reload", is carried out without moving the focus from the
// page.
bool shortcut_focuses_ui(std::string_view action) {
  return action == "find" || action == "new-tab" || action == "settings" ||
         action == "focus-address" || action == "new-private-tab";
}

}  // namespace zelo::browser

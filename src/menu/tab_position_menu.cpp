/*
 * Keeps the check marks for the tab position in step with what browser windows report. A report
 * passes from the caller check to the validation and storing of the position, and reaches the
 * marks only when that window is the one the menu should reflect. The menu is read through a local
 * menu model, while changes go to the shell by item id.
 */
#include "menu/tab_position_menu.h"

#include <string>
#include <vector>

#include "browser_state/tabs/list/labels.h"
#include "browser_state/tabs/window/window_tabs.h"
#include "menu/menu_bar.h"

namespace zelo::menu {
namespace {

// Looks at one level only, without entering submenus. Separators are passed over. The result
// points into `items` and is valid only as long as that vector is.
const shell::MenuItem* direct_item(const std::vector<shell::MenuItem>& items, std::string_view id) {
  for (const shell::MenuItem& item : items) {
    if (item.kind != shell::MenuItem::Kind::kSeparator && item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

Result<void> update_tab_position_menu(shell::Application& app, std::string_view position) {
  // Held in a local for the whole function, because the pointers found below point into it.
  const std::vector<shell::MenuItem> bar = app.menu_bar();
  const shell::MenuItem* view = direct_item(bar, kViewMenuId);
  if (view == nullptr || view->kind != shell::MenuItem::Kind::kSubmenu) return {};
  const shell::MenuItem* tabs_position = direct_item(view->children, kTabPositionMenuId);
  if (tabs_position == nullptr) return {};
  // Each candidate is set or cleared on its own: for "right", the left, top and bottom marks are
  // cleared and the right one is set. A shell error stops the loop, leaving the later marks as
  // they were.
  for (std::string_view candidate : {"left", "right", "top", "bottom"}) {
    const std::string id = std::string(kTabPositionItemPrefix) + std::string(candidate);
    const shell::MenuItem* item = direct_item(tabs_position->children, id);
    if (item == nullptr || item->kind != shell::MenuItem::Kind::kCheck) continue;
    Result<void> set = app.set_menu_item_checked(id, candidate == position);
    if (!set) return set;
  }
  return {};
}

Result<void> apply_tab_position(shell::Application& app, const TabPositionMenuState& positions,
                                std::string_view window_label, std::string_view position) {
  // Checked before storing, so an unsupported text reaches neither the map nor the menu.
  if (position != "top" && position != "left" && position != "right" && position != "bottom") {
    return Error(std::string(kUnsupportedTabPosition));
  }
  // Stored before the window is compared, so a window in the background still has its new position
  // remembered although the marks stay as they are.
  if (auto stored = positions.store(window_label, position); !stored) return stored;
  const std::optional<std::string> target = browser::target_browser_window(app);
  if (target && *target != window_label) return {};
  return update_tab_position_menu(app, position);
}

Result<void> sync_tab_position_menu(std::string_view caller_label, shell::Application& app,
                                    const TabPositionMenuState& positions,
                                    std::string_view position) {
  // The caller's own label becomes the window label, so a window can report only its own position.
  if (!browser::is_trusted_browser_label(caller_label)) {
    return Error("Tab position can only be changed from the trusted browser UI");
  }
  return apply_tab_position(app, positions, caller_label, position);
}

}  // namespace zelo::menu

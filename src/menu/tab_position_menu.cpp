#include "menu/tab_position_menu.h"

#include <string>
#include <vector>

namespace zelo::menu {
namespace {

const shell::MenuItem* direct_item(const std::vector<shell::MenuItem>& items, std::string_view id) {
  for (const shell::MenuItem& item : items) {
    if (item.kind != shell::MenuItem::Kind::kSeparator && item.id == id) return &item;
  }
  return nullptr;
}

}  // namespace

Result<void> update_tab_position_menu(shell::Application& app, std::string_view position) {
  const std::vector<shell::MenuItem> bar = app.menu_bar();
  const shell::MenuItem* view = direct_item(bar, "view-menu");
  if (view == nullptr || view->kind != shell::MenuItem::Kind::kSubmenu) return {};
  const shell::MenuItem* tabs_position = direct_item(view->children, "tab-position-menu");
  if (tabs_position == nullptr) return {};
  for (std::string_view candidate : {"left", "right", "top", "bottom"}) {
    const std::string id = "tab-position-" + std::string(candidate);
    const shell::MenuItem* item = direct_item(tabs_position->children, id);
    if (item == nullptr || item->kind != shell::MenuItem::Kind::kCheck) continue;
    Result<void> set = app.set_menu_item_checked(id, candidate == position);
    if (!set) return set;
  }
  return {};
}

}  // namespace zelo::menu

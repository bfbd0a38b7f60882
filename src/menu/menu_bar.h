#pragma once

// The native menu bar: File, Edit, View, Bookmarks, History and Help, as one
// model. The Bookmarks and History menus start empty; the rebuild fills them
// from the database (bookmark_history_menus.h).

#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace zelo::menu {

inline constexpr std::string_view kViewMenuId = "view-menu";
inline constexpr std::string_view kTabPositionMenuId = "tab-position-menu";
inline constexpr std::string_view kBookmarksMenuId = "bookmarks-menu";
inline constexpr std::string_view kHistoryMenuId = "history-menu";
inline constexpr std::string_view kTabPositionItemPrefix = "tab-position-";

// The whole bar, top-level menus in order, every item enabled, "Left" the
// one checked tab position.
std::vector<shell::MenuItem> build_menu_bar();

// Installs the bar as the application's menu bar (every window shows it),
// dropping any bar installed before. The Bookmarks and History menus stay
// empty until the rebuild.
Result<void> install_menu_bar(shell::Application& app);

}  // namespace zelo::menu

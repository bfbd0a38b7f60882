/*
 * Describes the application's menu bar as a tree of plain values and hands it to the shell in one
 * call. Small helpers each fill in the fields one kind of entry needs, and build_menu_bar nests
 * their results from the inside out. The ids are what ties this model to other code: the tab
 * position marks and the bookmark and history refills find their menus by the shared id constants,
 * so a changed id must change on both sides.
 */
#include "menu/menu_bar.h"

#include <string>
#include <utility>

namespace zelo::menu {
namespace {

using shell::MenuItem;
using Kind = MenuItem::Kind;

// An item without a shortcut leaves the accelerator empty.
MenuItem item(std::string id, std::string text, std::string accelerator = {}) {
  return {.kind = Kind::kItem, .id = std::move(id), .text = std::move(text),
          .accelerator = std::move(accelerator)};
}

MenuItem check(std::string id, std::string text, bool checked) {
  return {.kind = Kind::kCheck, .id = std::move(id), .text = std::move(text), .checked = checked};
}

MenuItem separator() { return {.kind = Kind::kSeparator}; }

// Such an entry carries only its kind, with no id, text or accelerator set here.
MenuItem predefined(Kind kind) { return {.kind = kind}; }

MenuItem submenu(std::string id, std::string text, std::vector<MenuItem> children) {
  return {.kind = Kind::kSubmenu, .id = std::move(id), .text = std::move(text),
          .children = std::move(children)};
}

}  // namespace

std::vector<MenuItem> build_menu_bar() {
  // "Next Tab" and "Previous Tab" are listed twice because an item holds one accelerator: Ctrl+Tab
  // and Ctrl+PageDown each need their own entry. The second pair has ids ending in "-page", so
  // that no two items share an id.
  MenuItem file = submenu("", "File", {
      item("shortcut-new-tab", "New Tab", "CmdOrCtrl+T"),
      item("shortcut-new-private-tab", "New Private Tab", "CmdOrCtrl+Shift+N"),
      item("shortcut-close-tab", "Close Tab", "CmdOrCtrl+W"),
      item("shortcut-reopen-closed-tab", "Reopen Closed Tab", "CmdOrCtrl+Shift+T"),
      item("shortcut-next-tab", "Next Tab", "Ctrl+Tab"),
      item("shortcut-previous-tab", "Previous Tab", "Ctrl+Shift+Tab"),
      item("shortcut-next-tab-page", "Next Tab", "Ctrl+PageDown"),
      item("shortcut-previous-tab-page", "Previous Tab", "Ctrl+PageUp"),
      separator(),
      item("open-settings", "Settings\u2026", "CmdOrCtrl+,"),
      separator(),
      predefined(Kind::kQuit),
  });
  MenuItem edit = submenu("", "Edit", {
      predefined(Kind::kUndo), predefined(Kind::kRedo), separator(),
      predefined(Kind::kCut), predefined(Kind::kCopy), predefined(Kind::kPaste), separator(),
      predefined(Kind::kSelectAll),
  });
  // Each id must equal kTabPositionItemPrefix followed by the position, as
  // update_tab_position_menu puts ids together that way: "tab-position-" and "left" give
  // "tab-position-left". "Left" starts checked to agree with kDefaultTabPosition.
  MenuItem tab_position = submenu(std::string(kTabPositionMenuId), "Tabs Position", {
      check("tab-position-left", "Left", true),
      check("tab-position-right", "Right", false),
      check("tab-position-top", "Top", false),
      check("tab-position-bottom", "Bottom", false),
  });
  // The position menu is moved in as a child of View; the update looks for it directly under View,
  // so it cannot be nested deeper.
  MenuItem view = submenu(std::string(kViewMenuId), "View", {
      item("show-history", "Show History"),
      item("show-downloads", "Show Downloads"),
      separator(),
      std::move(tab_position),
      separator(),
      item("shortcut-focus-address", "Focus Address Bar", "CmdOrCtrl+L"),
      item("shortcut-find", "Find in Page", "CmdOrCtrl+F"),
      item("shortcut-reload", "Reload Page", "CmdOrCtrl+R"),
      item("shortcut-go-back", "Back", "Alt+Left"),
      item("shortcut-go-forward", "Forward", "Alt+Right"),
      separator(),
      item("zoom-in", "Zoom In", "CmdOrCtrl+Shift+="),
      item("zoom-out", "Zoom Out", "CmdOrCtrl+-"),
      separator(),
      item("zoom-reset", "Actual Size", "CmdOrCtrl+0"),
  });
  MenuItem help = submenu("", "Help", {item("show-shortcuts", "Show Shortcuts")});

  // The elements of a braced list are const and would be copied with all their children, so the
  // menus are pushed one by one and moved instead.
  std::vector<MenuItem> bar;
  bar.push_back(std::move(file));
  bar.push_back(std::move(edit));
  bar.push_back(std::move(view));
  // Bookmarks and History must be in the bar even while empty, because the refills do nothing when
  // their submenu id is not found.
  bar.push_back(submenu(std::string(kBookmarksMenuId), "Bookmarks", {}));
  bar.push_back(submenu(std::string(kHistoryMenuId), "History", {}));
  bar.push_back(std::move(help));
  return bar;
}

Result<void> install_menu_bar(shell::Application& app) { return app.set_menu_bar(build_menu_bar()); }

}  // namespace zelo::menu

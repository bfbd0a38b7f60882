// The menu bar as set and as shown, the choices made in it, and the pop-up
// menus shown over a window.

#include "shell/testing/in_memory_shell.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

namespace {
// Searches depth first and returns the first match, so of two items with one id the earlier wins.
// Items with an empty id never match, but their children are searched. The pointer is const or not
// as the list is, and holds only until the list is changed.
template <typename Items>
auto find_menu_item(Items& items, std::string_view id) -> decltype(items.data()) {
  for (auto& item : items) {
    if (!item.id.empty() && item.id == id) return &item;
    if (auto* inner = find_menu_item(item.children, id)) return inner;
  }
  return nullptr;
}
}  // namespace

Result<void> InMemoryShell::set_menu_bar(std::vector<MenuItem> menus) {
  return on_main([&]() -> Result<void> {
    // Setting an equal bar does nothing, so menu_changes() gains no entry for it.
    if (menu_bar_ == menus) return {};
    menu_bar_ = std::move(menus);
    show_menu_change("");
    return {};
  });
}

std::vector<MenuItem> InMemoryShell::menu_bar() const {
  // The menu state has no lock of its own and is read on the main thread instead. The cast is
  // needed because on_main is not const; the work itself only copies.
  return const_cast<InMemoryShell*>(this)->on_main([&] { return menu_bar_; });
}

bool InMemoryShell::has_submenu(std::string_view submenu_id) const {
  return const_cast<InMemoryShell*>(this)->on_main([&] {
    const MenuItem* submenu = find_menu_item(menu_bar_, submenu_id);
    return submenu != nullptr && submenu->kind == MenuItem::Kind::kSubmenu;
  });
}

// Replaces the items in the bar as set, and leaves it to show_menu_change whether the shown bar
// follows now or later. A submenu at any depth can be named, while an item of another kind with
// that id is an error.
Result<void> InMemoryShell::set_submenu_items(std::string_view submenu_id,
                                              std::vector<MenuItem> items) {
  return on_main([&]() -> Result<void> {
    auto* submenu = find_menu_item(menu_bar_, submenu_id);
    if (submenu == nullptr || submenu->kind != MenuItem::Kind::kSubmenu) {
      return Error("No submenu with id " + std::string(submenu_id));
    }
    if (submenu->children == items) return {};
    submenu->children = std::move(items);
    show_menu_change(std::string(submenu_id));
    return {};
  });
}

Result<void> InMemoryShell::set_menu_item_checked(std::string_view item_id, bool checked) {
  return on_main([&]() -> Result<void> {
    auto* item = find_menu_item(menu_bar_, item_id);
    if (item == nullptr || item->kind != MenuItem::Kind::kCheck) {
      return Error("No check item with id " + std::string(item_id));
    }
    item->checked = checked;
    // A check mark reaches the shown bar at once, even while a menu is open, and leaves no entry
    // in menu_changes(). The shown item is looked up separately because it can be absent while a
    // change of the bar is waiting.
    auto* shown = find_menu_item(shown_menu_bar_, item_id);
    if (shown != nullptr && shown->kind == MenuItem::Kind::kCheck) shown->checked = checked;
    return {};
  });
}

void InMemoryShell::show_menu_change(const std::string& submenu_id) {
  if (bar_menu_open_) {
    // Only the id waits, once, and not the items. If a submenu is set to A and then to B while a
    // menu is open, one entry waits and closing shows B straight away.
    if (std::find(waiting_menu_changes_.begin(), waiting_menu_changes_.end(), submenu_id) ==
        waiting_menu_changes_.end()) {
      waiting_menu_changes_.push_back(submenu_id);
    }
    return;
  }
  if (submenu_id.empty()) {
    // Compared when the change is shown: a bar changed and changed back while a menu was open
    // counts as no change.
    if (shown_menu_bar_ == menu_bar_) return;
    shown_menu_bar_ = menu_bar_;
  } else {
    const MenuItem* set = find_menu_item(menu_bar_, submenu_id);
    MenuItem* shown = find_menu_item(shown_menu_bar_, submenu_id);
    // Either side may lack the submenu if the bar was replaced meanwhile. With "" and then "file"
    // waiting, the first copies the whole bar, so "file" finds equal items and adds no entry.
    if (set == nullptr || shown == nullptr || shown->children == set->children) return;
    shown->children = set->children;
  }
  menu_changes_.push_back(submenu_id);
}

std::vector<MenuItem> InMemoryShell::shown_menu_bar() const {
  return const_cast<InMemoryShell*>(this)->on_main([&] { return shown_menu_bar_; });
}

std::vector<std::string> InMemoryShell::menu_changes() const {
  return const_cast<InMemoryShell*>(this)->on_main([&] { return menu_changes_; });
}

void InMemoryShell::clear_menu_changes() {
  on_main([&] { menu_changes_.clear(); });
}

void InMemoryShell::open_bar_menu() {
  assert(is_main_thread());
  bar_menu_open_ = true;
}

void InMemoryShell::close_bar_menu() {
  assert(is_main_thread());
  // Cleared before the replay, or show_menu_change would put each id back on the waiting list. The
  // exchange empties that list before the first change is shown.
  bar_menu_open_ = false;
  for (const std::string& submenu_id : std::exchange(waiting_menu_changes_, {})) {
    show_menu_change(submenu_id);
  }
}

void InMemoryShell::add_menu_listener(std::function<void(const std::string&)> listener) {
  on_main([&] { menu_listeners_.push_back(std::move(listener)); });
}

void InMemoryShell::choose_menu_item(const std::string& item_id) {
  assert(is_main_thread());
  // Iterates over a copy, so a listener may add another without upsetting the loop. The new one
  // hears only later choices.
  auto listeners = menu_listeners_;
  for (auto& listener : listeners) listener(item_id);
}

// Keeps the menu until answer_next_popup is called. A caller on a worker waits for a pump before
// this returns, but not for the choice.
void InMemoryWindow::popup_menu(std::vector<PopupMenuItem> items, double x, double y,
                                std::function<void(std::optional<std::string>)> on_choice) {
  shell_.on_main([&] { popups_.push_back({std::move(items), x, y, std::move(on_choice)}); });
}

void InMemoryWindow::answer_next_popup(std::optional<std::string> id) {
  assert(shell_.is_main_thread());
  assert(!popups_.empty());
  auto request = std::move(popups_.front());
  // Taken out before the callback runs, so the callback may show a further menu, which goes to the
  // back of the queue.
  popups_.pop_front();
  request.on_choice(std::move(id));
}

}  // namespace zelo::shell::testing

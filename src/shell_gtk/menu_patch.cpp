/*
 * Cuts both item lists into sections, pairs them by index and trims the equal items at both ends
 * of each pair. What is left in the middle becomes the replacement; the results are views into the
 * callers' vectors, which must outlive them.
 */
#include "shell_gtk/menu_patch.h"

#include <algorithm>

namespace zelo::shell::gtk {

std::vector<MenuItems> menu_sections(const std::vector<MenuItem>& items) {
  std::vector<MenuItems> sections;
  std::size_t start = 0;
  // Runs one past the end so that the last section is closed without a separator after it.
  for (std::size_t i = 0; i <= items.size(); ++i) {
    if (i < items.size() && items[i].kind != MenuItem::Kind::kSeparator) continue;
    if (i > start) sections.push_back(MenuItems(items).subspan(start, i - start));
    start = i + 1;
  }
  return sections;
}

MenuPatch plan_menu_patch(const std::vector<MenuItem>& old_items, const std::vector<MenuItem>& new_items) {
  const std::vector<MenuItems> before = menu_sections(old_items);
  const std::vector<MenuItems> after = menu_sections(new_items);
  MenuPatch patch;
  patch.common_sections = std::min(before.size(), after.size());
  for (std::size_t i = 0; i < patch.common_sections; ++i) {
    const MenuItems old_section = before[i];
    const MenuItems new_section = after[i];
    const std::size_t shorter = std::min(old_section.size(), new_section.size());
    std::size_t head = 0;
    while (head < shorter && old_section[head] == new_section[head]) ++head;
    if (head == old_section.size() && head == new_section.size()) continue;
    std::size_t tail = 0;
    // From [A, B, C, D] to [A, X, D], head and tail are 1, so B and C give way to X. The limit
    // stops an item from counting twice: for [A, A] and [A] the tail stays 0, else the new length
    // would underflow.
    while (tail < shorter - head &&
           old_section[old_section.size() - 1 - tail] == new_section[new_section.size() - 1 - tail]) {
      ++tail;
    }
    patch.changed.push_back({i, head, old_section.subspan(head, old_section.size() - head - tail),
                             new_section.subspan(head, new_section.size() - head - tail)});
  }
  patch.removed_sections.assign(before.begin() + static_cast<std::ptrdiff_t>(patch.common_sections), before.end());
  patch.added_sections.assign(after.begin() + static_cast<std::ptrdiff_t>(patch.common_sections), after.end());
  return patch;
}

}  // namespace zelo::shell::gtk

#pragma once

// What changes between two lists of a menu's items, for a menu model that
// holds one section per run of items between separators (runs without items
// are left out): the sections both lists have stay, and inside each of them
// that differs, the items between its unchanged first and last ones are
// replaced; the sections only one list has are removed or added at the end.

#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

#include "shell/shell.h"

namespace zelo::shell::gtk {

using MenuItems = std::span<const MenuItem>;

struct SectionPatch {
  std::size_t section;  // its index in both lists
  std::size_t at;       // the index of the first replaced item
  MenuItems removed;
  MenuItems added;

  friend bool operator==(const SectionPatch& a, const SectionPatch& b) {
    return a.section == b.section && a.at == b.at && std::ranges::equal(a.removed, b.removed) &&
           std::ranges::equal(a.added, b.added);
  }
};

struct MenuPatch {
  std::vector<SectionPatch> changed;
  // The sections past the end of the shorter list: removed from the old
  // list's, added from the new one's. The first of them has the index
  // `common_sections`.
  std::size_t common_sections = 0;
  std::vector<MenuItems> removed_sections;
  std::vector<MenuItems> added_sections;

  bool empty() const { return changed.empty() && removed_sections.empty() && added_sections.empty(); }
};

// The sections of `items`, in order.
std::vector<MenuItems> menu_sections(const std::vector<MenuItem>& items);

// The patch from `old_items` to `new_items`; it points into both.
MenuPatch plan_menu_patch(const std::vector<MenuItem>& old_items, const std::vector<MenuItem>& new_items);

}  // namespace zelo::shell::gtk

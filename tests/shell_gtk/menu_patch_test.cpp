/*
 * Checks which items plan_menu_patch replaces when one menu list turns into another. The first
 * test writes both lists as words, turns them into items and compares the patch, flattened by
 * describe(), with an expected string, where an empty string means no change at all. The second
 * builds its top-level items by hand, since the word form has no submenus or check marks.
 */
#include "shell_gtk/menu_patch.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace zelo::shell::gtk {
namespace {

using Kind = MenuItem::Kind;

// Items written as words: "|" is a separator, any other word an item whose
// text is the word and whose id is the word without a trailing "*" (so "b*"
// is the item "b" with another text).
std::vector<MenuItem> items(const std::string& words) {
  std::vector<MenuItem> out;
  std::istringstream in(words);
  for (std::string word; in >> word;) {
    if (word == "|") {
      out.push_back({.kind = Kind::kSeparator});
      continue;
    }
    std::string id = word;
    // Dropping the star keeps the id equal while the text differs: "h2" and "h2*" both get the id
    // "h2", so the pair reads as one item retitled, not as two items.
    if (id.ends_with('*')) id.pop_back();
    out.push_back({.kind = Kind::kItem, .id = id, .text = word});
  }
  return out;
}

std::string texts(MenuItems run) {
  std::string out;
  for (const MenuItem& item : run) out += (out.empty() ? "" : " ") + item.text;
  return out;
}

// "§<section>@<first item> -<removed> +<added>" for each changed section,
// then "drop §<index>: <items>" and "add: <items>", joined by "; ".
std::string describe(const MenuPatch& patch) {
  std::vector<std::string> parts;
  for (const SectionPatch& change : patch.changed) {
    // An empty run leaves its sign standing alone: inserting x at item 1 of section 0 reads "§0@1
    // - +x".
    parts.push_back("§" + std::to_string(change.section) + "@" + std::to_string(change.at) + " -" +
                    texts(change.removed) + " +" + texts(change.added));
  }
  for (std::size_t i = 0; i < patch.removed_sections.size(); ++i) {
    // Dropped sections come after the common ones, so with one section in common the first dropped
    // one is §1.
    parts.push_back("drop §" + std::to_string(patch.common_sections + i) + ": " +
                    texts(patch.removed_sections[i]));
  }
  for (MenuItems run : patch.added_sections) parts.push_back("add: " + texts(run));
  std::string out;
  for (const std::string& part : parts) out += (out.empty() ? "" : "; ") + part;
  return out;
}

TEST(MenuPatch, ReplacesOnlyTheItemsBetweenTheUnchangedOnes) {
  struct Case {
    const char* what;
    std::string before;
    std::string after;
    std::string patch;
  };
  // A changed section is cut down by its equal leading and trailing items: h3 h2 h1 against h3 h2*
  // h1 leaves only h2, at item 1. When the list shifts to h4 h3 h2, neither end matches, so the
  // whole section is replaced although h3 and h2 occur in both.
  const Case cases[] = {
      {"the same items", "show clear | h3 h2 h1", "show clear | h3 h2 h1", ""},
      {"one page retitled", "show clear | h3 h2 h1", "show clear | h3 h2* h1", "§1@1 -h2 +h2*"},
      {"a new page on top, the oldest gone", "show clear | h3 h2 h1", "show clear | h4 h3 h2",
       "§1@0 -h3 h2 h1 +h4 h3 h2"},
      {"the first page", "show clear", "show clear | h1", "add: h1"},
      {"history cleared", "show clear | h2 h1", "show clear", "drop §1: h2 h1"},
      {"an item inserted", "a b c", "a x b c", "§0@1 - +x"},
      {"the last item removed", "a b c", "a b", "§0@2 -c +"},
      {"the first item removed", "a b c", "b c", "§0@0 -a +"},
      {"separators around no items make no section", "a | | b |", "| a | b", ""},
      {"a tree where there was none", "import export", "f1 f2 | import export",
       "§0@0 -import export +f1 f2; add: import export"},
      {"everything gone", "a | b", "", "drop §0: a; drop §1: b"},
  };
  for (const Case& c : cases) {
    const std::vector<MenuItem> before = items(c.before);
    const std::vector<MenuItem> after = items(c.after);
    const MenuPatch patch = plan_menu_patch(before, after);
    EXPECT_EQ(describe(patch), c.patch) << c.what;
    EXPECT_EQ(patch.empty(), c.patch.empty()) << c.what;
  }
}

TEST(MenuPatch, ASubmenuWithAnyChangeInsideIsReplacedWhole) {
  MenuItem folder{.kind = Kind::kSubmenu, .id = "f", .text = "Folder", .children = items("a b")};
  std::vector<MenuItem> before = {folder, {.kind = Kind::kItem, .id = "c", .text = "c"}};
  std::vector<MenuItem> after = before;
  after[0].children[1].text = "b*";
  MenuPatch patch = plan_menu_patch(before, after);
  ASSERT_EQ(patch.changed.size(), 1u);
  EXPECT_EQ(patch.changed[0], (SectionPatch{0, 0, MenuItems(before).first(1), MenuItems(after).first(1)}));

  // A check mark is part of the item too.
  before = {{.kind = Kind::kCheck, .id = "left", .text = "Left", .checked = true}};
  after = before;
  after[0].checked = false;
  // Both sides print as "Left", so the string shows only that the item was replaced; the differing
  // check mark is what made it count as changed.
  EXPECT_EQ(describe(plan_menu_patch(before, after)), "§0@0 -Left +Left");
}

}  // namespace
}  // namespace zelo::shell::gtk

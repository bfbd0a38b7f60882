/*
 * Tests a MenuView, which takes over a source menu piece by piece as fill() is called and then
 * follows its changes. Three readings are compared: the source menu, the view's own model, and a
 * Mirror that knows the view's model only through its signals. line_of() and Mirror::line() write
 * the same text form, so equal strings mean equal labels and nesting. While filling goes on,
 * leads() checks the looser rule that each shown menu is a prefix of its source.
 */
#include "shell_gtk/menu_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "menu_model_text.h"

namespace zelo::shell::gtk {
namespace {

std::string label_at(GMenuModel* menu, int index) {
  return testing_support::menu_item_text(menu, index, G_MENU_ATTRIBUTE_LABEL);
}

// A menu as one line: "a b{c d} e" for items a, b (with a submenu of c and
// d) and e.
std::string line_of(GMenuModel* menu) {
  std::string out;
  for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
    if (!out.empty()) out += ' ';
    out += label_at(menu, i);
    // The link comes back with a reference of its own, released after the recursion. An empty
    // submenu still prints as "{}", which sets it apart from an item without one.
    if (GMenuModel* submenu = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SUBMENU)) {
      out += '{' + line_of(submenu) + '}';
      g_object_unref(submenu);
    }
  }
  return out;
}

// What a menu bar learns of a model from its "items-changed" signals alone,
// reading the items each signal names as it comes, as GTK does.
class Mirror {
 public:
  explicit Mirror(GMenuModel* model) : model_(G_MENU_MODEL(g_object_ref(model))) {
    handler_ = g_signal_connect(model_, "items-changed", G_CALLBACK(on_changed), this);
    take(0, g_menu_model_get_n_items(model_));
  }
  ~Mirror() {
    // The handler holds a bare pointer to this object, and the model may live on and emit later,
    // so the handler has to go first.
    g_signal_handler_disconnect(model_, handler_);
    g_object_unref(model_);
  }
  Mirror(const Mirror&) = delete;
  Mirror& operator=(const Mirror&) = delete;

  std::string line() const {
    std::string out;
    for (const Item& item : items_) {
      if (!out.empty()) out += ' ';
      out += item.label;
      if (item.submenu) out += '{' + item.submenu->line() + '}';
    }
    return out;
  }

 private:
  struct Item {
    std::string label;
    std::unique_ptr<Mirror> submenu;
  };

  static void on_changed(GMenuModel*, gint position, gint removed, gint added, gpointer data) {
    auto* self = static_cast<Mirror*>(data);
    // The model already holds its new items when the signal comes, so the old entries go first and
    // the new ones are read from the same position. With a b c and the signal (1, 1, 2), b goes,
    // items 1 and 2 are read, and c ends up at index 3.
    self->items_.erase(self->items_.begin() + position, self->items_.begin() + position + removed);
    self->take(position, added);
  }
  void take(int position, int count) {
    std::vector<Item> taken;
    for (int i = position; i < position + count; ++i) {
      Item item{label_at(model_, i), nullptr};
      if (GMenuModel* submenu = g_menu_model_get_item_link(model_, i, G_MENU_LINK_SUBMENU)) {
        // The nested Mirror takes its own reference and listens to the submenu by itself. It sits
        // behind a pointer because its address is registered with the signal and must not change
        // when items_ shifts.
        item.submenu = std::make_unique<Mirror>(submenu);
        g_object_unref(submenu);
      }
      taken.push_back(std::move(item));
    }
    items_.insert(items_.begin() + position, std::make_move_iterator(taken.begin()),
                  std::make_move_iterator(taken.end()));
  }

  GMenuModel* model_;
  gulong handler_ = 0;
  std::vector<Item> items_;
};

// Each menu of `view` holds a leading run of the items of the same menu of
// `model`.
::testing::AssertionResult leads(GMenuModel* view, GMenuModel* model) {
  const int shown = g_menu_model_get_n_items(view);
  if (shown > g_menu_model_get_n_items(model)) return ::testing::AssertionFailure() << "more items than the model";
  for (int i = 0; i < shown; ++i) {
    if (label_at(view, i) != label_at(model, i)) {
      return ::testing::AssertionFailure() << "item " << i << ": " << label_at(view, i) << " for "
                                           << label_at(model, i);
    }
    GMenuModel* view_submenu = g_menu_model_get_item_link(view, i, G_MENU_LINK_SUBMENU);
    GMenuModel* model_submenu = g_menu_model_get_item_link(model, i, G_MENU_LINK_SUBMENU);
    // A submenu must exist on both sides or on neither, even while the view's one is still empty.
    // The result is kept until both links are released, so a mismatch leaks no reference.
    auto result = (view_submenu == nullptr) == (model_submenu == nullptr)
                      ? (view_submenu == nullptr ? ::testing::AssertionSuccess()
                                                 : leads(view_submenu, model_submenu))
                      : ::testing::AssertionFailure() << "item " << i << " has a submenu on one side only";
    if (view_submenu != nullptr) g_object_unref(view_submenu);
    if (model_submenu != nullptr) g_object_unref(model_submenu);
    if (!result) return result;
  }
  return ::testing::AssertionSuccess();
}

GMenu* menu_of(const std::vector<std::string>& labels) {
  GMenu* menu = g_menu_new();
  for (const std::string& label : labels) g_menu_append(menu, label.c_str(), nullptr);
  return menu;
}

// Takes over the caller's reference to `submenu`; from then on the parent's item keeps it alive.
void append_submenu(GMenu* menu, const std::string& label, GMenu* submenu) {
  g_menu_append_submenu(menu, label.c_str(), G_MENU_MODEL(submenu));
  g_object_unref(submenu);
}

void fill_all(MenuView& view) {
  while (view.filling()) view.fill(1000, G_MAXINT64);
}

TEST(MenuViewTest, FillsAMenuBeforeTheItemsOfItsSubmenusAndEndsEqualToTheModel) {
  GMenu* bar = g_menu_new();
  append_submenu(bar, "File", menu_of({"new", "open", "quit"}));
  append_submenu(bar, "Bookmarks", menu_of({"a", "b", "c", "d"}));
  MenuView view(G_MENU_MODEL(bar));
  Mirror mirror(view.model());
  EXPECT_EQ(mirror.line(), "");
  EXPECT_TRUE(view.filling());

  // The first argument counts items across menus. Two cover the bar's own items and leave both
  // submenus empty; the next four go to the three items of File and then to one of Bookmarks.
  view.fill(2, G_MAXINT64);
  EXPECT_EQ(mirror.line(), "File{} Bookmarks{}");
  view.fill(4, G_MAXINT64);
  EXPECT_EQ(mirror.line(), "File{new open quit} Bookmarks{a}");
  fill_all(view);
  EXPECT_EQ(mirror.line(), line_of(G_MENU_MODEL(bar)));
  EXPECT_EQ(line_of(view.model()), "File{new open quit} Bookmarks{a b c d}");

  // Whole menus follow the model at once.
  GMenuModel* bookmarks = g_menu_model_get_item_link(G_MENU_MODEL(bar), 1, G_MENU_LINK_SUBMENU);
  // Removing a leaves b c d, and x inserted at 2 gives b c x d. No fill() follows, so the view has
  // to pick this up from the model's signals.
  g_menu_remove(G_MENU(bookmarks), 0);
  g_menu_insert(G_MENU(bookmarks), 2, "x", nullptr);
  g_object_unref(bookmarks);
  g_menu_append(bar, "Help", nullptr);
  EXPECT_FALSE(view.filling());
  EXPECT_EQ(mirror.line(), "File{new open quit} Bookmarks{b c x d} Help");
  g_object_unref(bar);
}

TEST(MenuViewTest, ChangesOfTheModelWhileTheViewFillsKeepItALeadingRunAndEndEqual) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    // The engine's sequence is fixed by the standard, so a reported seed replays the same steps.
    // `bound` must be above zero.
    const auto below = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    int next_label = 0;
    // No label repeats within a seed, so a misplaced item cannot pass for its neighbour.
    const auto label = [&] { return "i" + std::to_string(next_label++); };

    // The bar's menus, each of a few items, some with a submenu.
    GMenu* bar = g_menu_new();
    // Keeps the creation reference of each submenu, so one removed from its parent can still be
    // drawn and changed in later steps. The loop at the end of the seed releases them.
    std::vector<GMenu*> menus{bar};
    for (int m = 0; m < 4; ++m) {
      GMenu* menu = menu_of({label(), label(), label()});
      menus.push_back(menu);
      g_menu_append_submenu(bar, label().c_str(), G_MENU_MODEL(menu));
    }
    MenuView view(G_MENU_MODEL(bar));
    Mirror mirror(view.model());
    // Shows zero to two of the bar's four items, so the changes begin while even the top menu is
    // incomplete.
    view.fill(static_cast<std::size_t>(below(3)), G_MAXINT64);

    for (int step = 0; step < 60; ++step) {
      GMenu* menu = menus[static_cast<std::size_t>(below(static_cast<int>(menus.size())))];
      const int count = g_menu_model_get_n_items(G_MENU_MODEL(menu));
      switch (below(5)) {
        case 0:
          if (count > 0) g_menu_remove(menu, below(count));
          break;
        case 4:
          if (menu != bar) g_menu_remove_all(menu);
          break;
        case 1: {
          GMenu* submenu = menu_of({label(), label()});
          menus.push_back(submenu);
          g_menu_insert_submenu(menu, below(count + 1), label().c_str(), G_MENU_MODEL(submenu));
          break;
        }
        case 2:
          g_menu_insert(menu, below(count + 1), label().c_str(), nullptr);
          break;
        case 3:
          view.fill(static_cast<std::size_t>(1 + below(4)), G_MAXINT64);
          break;
      }
      ASSERT_TRUE(leads(view.model(), G_MENU_MODEL(bar))) << "after step " << step;
      // leads() would also pass if the view changed without a signal or announced wrong counts;
      // the Mirror would then differ from the view.
      ASSERT_EQ(mirror.line(), line_of(view.model())) << "the signals tell all, after step " << step;
    }
    fill_all(view);
    EXPECT_EQ(line_of(view.model()), line_of(G_MENU_MODEL(bar)));
    EXPECT_EQ(mirror.line(), line_of(G_MENU_MODEL(bar)));
    for (GMenu* menu : menus) {
      if (menu != bar) g_object_unref(menu);
    }
    g_object_unref(bar);
  }
}

TEST(MenuViewTest, ABarThatOutlivesItsViewIsLeftEmpty) {
  GMenu* bar = menu_of({"a"});
  auto view = std::make_unique<MenuView>(G_MENU_MODEL(bar));
  fill_all(*view);
  // Without this reference the menu could be gone once the view is, and there would be nothing
  // left to inspect.
  GMenuModel* kept = G_MENU_MODEL(g_object_ref(view->model()));  // as a bar that outlives it
  view.reset();
  EXPECT_EQ(g_menu_model_get_n_items(kept), 0);
  g_menu_append(bar, "b", nullptr);
  EXPECT_EQ(g_menu_model_get_n_items(kept), 0);
  g_object_unref(kept);
  g_object_unref(bar);
}

}  // namespace
}  // namespace zelo::shell::gtk

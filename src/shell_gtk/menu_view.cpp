// A menu model that shows a leading run of another's items, filled a few at
// a time, and follows the other's changes.

#include "shell_gtk/menu_view.h"

#include <algorithm>
#include <deque>
#include <string>
#include <utility>
#include <vector>

struct ZeloMenuView;

namespace zelo::shell::gtk {

// The menus of one view still leaving out items of their model, the one to
// fill first at the front.
struct MenuView::Queue {
  std::deque<ZeloMenuView*> waiting;
};

}  // namespace zelo::shell::gtk

namespace {

using Queue = zelo::shell::gtk::MenuView::Queue;

// A section or submenu of a shown item, as a view of its own.
struct ViewLink {
  std::string name;
  ZeloMenuView* view;  // a reference
};

struct ViewState {
  GMenuModel* model = nullptr;  // a reference; nullptr once the view is let go
  gulong changed_handler = 0;
  // How many of the model's items are in: the model's first ones.
  int shown = 0;
  // All are in, and the model's changes are followed as they come.
  bool whole = false;
  std::shared_ptr<Queue> queue;
  std::vector<std::vector<ViewLink>> links;  // of each shown item
};

}  // namespace

struct ZeloMenuView {
  GMenuModel parent_instance;
  ViewState* state;
};

struct ZeloMenuViewClass {
  GMenuModelClass parent_class;
};

G_DEFINE_TYPE(ZeloMenuView, zelo_menu_view, G_TYPE_MENU_MODEL)

namespace {

// Items are taken in this many at a time between looks at the clock.
constexpr int kItemsAtOnce = 8;

ViewState& state_of(GMenuModel* model) { return *reinterpret_cast<ZeloMenuView*>(model)->state; }

void on_model_changed(GMenuModel* model, gint position, gint removed, gint added, gpointer view);

ZeloMenuView* new_view(GMenuModel* model, const std::shared_ptr<Queue>& queue) {
  auto* view = static_cast<ZeloMenuView*>(g_object_new(zelo_menu_view_get_type(), nullptr));
  ViewState& state = *view->state;
  state.model = G_MENU_MODEL(g_object_ref(model));
  state.queue = queue;
  state.changed_handler = g_signal_connect(model, "items-changed", G_CALLBACK(on_model_changed), view);
  if (g_menu_model_get_n_items(model) == 0) {
    state.whole = true;
  } else {
    queue->waiting.push_back(view);
  }
  return view;
}

void let_go(std::vector<ViewLink>& links);

// Stops following the model, and lets go of the views of its items' links.
void detach(ZeloMenuView* view) {
  ViewState& state = *view->state;
  if (state.model == nullptr) return;
  g_signal_handler_disconnect(state.model, state.changed_handler);
  g_clear_object(&state.model);
  std::erase(state.queue->waiting, view);
  for (std::vector<ViewLink>& links : state.links) let_go(links);
  state.links.clear();
}

void let_go(std::vector<ViewLink>& links) {
  for (ViewLink& link : links) {
    detach(link.view);
    g_object_unref(link.view);
  }
  links.clear();
}

// Views of the sections and submenu of the model's item at `index`.
std::vector<ViewLink> links_of(GMenuModel* model, int index, const std::shared_ptr<Queue>& queue) {
  std::vector<ViewLink> links;
  GMenuLinkIter* iter = g_menu_model_iterate_item_links(model, index);
  const char* name = nullptr;
  GMenuModel* linked = nullptr;
  while (g_menu_link_iter_get_next(iter, &name, &linked)) {
    links.push_back({name, new_view(linked, queue)});
    g_object_unref(linked);
  }
  g_object_unref(iter);
  return links;
}

void become_whole_if_all_in(ZeloMenuView* view) {
  ViewState& state = *view->state;
  if (state.whole || state.shown != g_menu_model_get_n_items(state.model)) return;
  state.whole = true;
  std::erase(state.queue->waiting, view);
}

void on_model_changed(GMenuModel* model, gint position, gint removed, gint added, gpointer data) {
  auto* view = static_cast<ZeloMenuView*>(data);
  ViewState& state = *view->state;
  // A change past the items in reaches the view when they are filled in.
  if (position > state.shown || (position == state.shown && !state.whole)) {
    become_whole_if_all_in(view);
    return;
  }
  const int removed_in = std::min(removed, state.shown - position);
  const auto first = state.links.begin() + position;
  std::for_each(first, first + removed_in, let_go);
  state.links.erase(first, first + removed_in);
  std::vector<std::vector<ViewLink>> new_links;
  for (int i = position; i < position + added; ++i) new_links.push_back(links_of(model, i, state.queue));
  state.links.insert(state.links.begin() + position, std::make_move_iterator(new_links.begin()),
                     std::make_move_iterator(new_links.end()));
  state.shown += added - removed_in;
  become_whole_if_all_in(view);
  g_menu_model_items_changed(G_MENU_MODEL(view), position, removed_in, added);
}

gboolean view_is_mutable(GMenuModel*) { return TRUE; }

gint view_n_items(GMenuModel* view) { return state_of(view).shown; }

void view_item_attributes(GMenuModel* view, gint index, GHashTable** table) {
  *table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free,
                                 reinterpret_cast<GDestroyNotify>(g_variant_unref));
  const ViewState& state = state_of(view);
  if (state.model == nullptr || index >= state.shown) return;
  GMenuAttributeIter* iter = g_menu_model_iterate_item_attributes(state.model, index);
  const char* name = nullptr;
  GVariant* value = nullptr;
  while (g_menu_attribute_iter_get_next(iter, &name, &value)) {
    g_hash_table_insert(*table, g_strdup(name), value);
  }
  g_object_unref(iter);
}

GVariant* view_item_attribute_value(GMenuModel* view, gint index, const gchar* attribute,
                                    const GVariantType* expected_type) {
  const ViewState& state = state_of(view);
  if (state.model == nullptr || index >= state.shown) return nullptr;
  return g_menu_model_get_item_attribute_value(state.model, index, attribute, expected_type);
}

void view_item_links(GMenuModel* view, gint index, GHashTable** table) {
  *table = g_hash_table_new_full(g_str_hash, g_str_equal, g_free, g_object_unref);
  const ViewState& state = state_of(view);
  if (index < 0 || static_cast<std::size_t>(index) >= state.links.size()) return;
  for (const ViewLink& link : state.links[index]) {
    g_hash_table_insert(*table, g_strdup(link.name.c_str()), g_object_ref(link.view));
  }
}

GMenuModel* view_item_link(GMenuModel* view, gint index, const gchar* name) {
  const ViewState& state = state_of(view);
  if (index < 0 || static_cast<std::size_t>(index) >= state.links.size()) return nullptr;
  for (const ViewLink& link : state.links[index]) {
    if (link.name == name) return G_MENU_MODEL(g_object_ref(link.view));
  }
  return nullptr;
}

}  // namespace

static void zelo_menu_view_init(ZeloMenuView* view) { view->state = new ViewState(); }

static void zelo_menu_view_finalize(GObject* object) {
  auto* view = reinterpret_cast<ZeloMenuView*>(object);
  detach(view);
  delete view->state;
  G_OBJECT_CLASS(zelo_menu_view_parent_class)->finalize(object);
}

static void zelo_menu_view_class_init(ZeloMenuViewClass* view_class) {
  G_OBJECT_CLASS(view_class)->finalize = zelo_menu_view_finalize;
  GMenuModelClass* model_class = G_MENU_MODEL_CLASS(view_class);
  model_class->is_mutable = view_is_mutable;
  model_class->get_n_items = view_n_items;
  model_class->get_item_attributes = view_item_attributes;
  model_class->get_item_attribute_value = view_item_attribute_value;
  model_class->get_item_links = view_item_links;
  model_class->get_item_link = view_item_link;
}

namespace zelo::shell::gtk {

MenuView::MenuView(GMenuModel* model)
    : queue_(std::make_shared<Queue>()), root_(G_MENU_MODEL(new_view(model, queue_))) {}

MenuView::~MenuView() {
  // A bar that outlives the view is left with an empty menu.
  ViewState& state = state_of(root_);
  const int shown = std::exchange(state.shown, 0);
  detach(reinterpret_cast<ZeloMenuView*>(root_));
  if (shown > 0) g_menu_model_items_changed(root_, 0, shown, 0);
  g_object_unref(root_);
}

bool MenuView::filling() const { return !queue_->waiting.empty(); }

void MenuView::fill(std::size_t limit, gint64 deadline) {
  std::size_t taken = 0;
  while (taken < limit && !queue_->waiting.empty()) {
    ZeloMenuView* view = queue_->waiting.front();
    ViewState& state = *view->state;
    const int at = state.shown;
    const int count = static_cast<int>(std::min<std::size_t>(
        {static_cast<std::size_t>(kItemsAtOnce),
         static_cast<std::size_t>(g_menu_model_get_n_items(state.model) - at), limit - taken}));
    // The sections and submenus of the items join the queue behind the
    // menus already in it, empty until their turn.
    for (int i = at; i < at + count; ++i) state.links.push_back(links_of(state.model, i, queue_));
    state.shown += count;
    taken += static_cast<std::size_t>(count);
    become_whole_if_all_in(view);
    if (count > 0) g_menu_model_items_changed(G_MENU_MODEL(view), at, 0, count);
    if (g_get_monotonic_time() >= deadline) return;
  }
}

}  // namespace zelo::shell::gtk

/*
 * Keeps menu changes in a queue whose steps own references to their menu and entry until release()
 * drops them. make() takes steps from the front, and abandon() skips the menu changes but still
 * reports the actions to drop_action_.
 */
#include "shell_gtk/menu_steps.h"

#include <utility>

namespace zelo::shell::gtk {

MenuSteps::MenuSteps(std::function<void(const std::string&)> drop_action)
    : drop_action_(std::move(drop_action)) {}

MenuSteps::~MenuSteps() {
  // Only the references are dropped here; drop_action_ is not called.
  for (Step& step : steps_) release(step);
}

void MenuSteps::insert(GMenu* menu, int section, int at, GMenuItem* entry) {
  steps_.push_back({.menu = G_MENU(g_object_ref(menu)), .section = section, .at = at,
                    .entry = G_MENU_ITEM(g_object_ref(entry))});
}

void MenuSteps::remove(GMenu* menu, int section, int at) {
  steps_.push_back({.menu = G_MENU(g_object_ref(menu)), .section = section, .at = at});
}

void MenuSteps::drop_actions(std::vector<std::string> names) {
  if (names.empty()) return;
  steps_.push_back({.actions = std::move(names)});
}

void MenuSteps::make(std::size_t limit, gint64 deadline) {
  for (std::size_t made = 0; !steps_.empty() && made < limit; ++made) {
    Step step = std::move(steps_.front());
    steps_.pop_front();
    make_one(step);
    release(step);
    // The clock is read after a step, so a call with a deadline already past still makes one step,
    // given a limit above 0, and the queue keeps moving.
    if (g_get_monotonic_time() >= deadline) return;
  }
}

void MenuSteps::abandon() {
  // The queue is emptied first, so a callback that queues new steps does not disturb this loop.
  std::deque<Step> steps = std::exchange(steps_, {});
  for (Step& step : steps) {
    for (const std::string& name : step.actions) drop_action_(name);
    release(step);
  }
}

void MenuSteps::make_one(Step& step) {
  if (step.menu == nullptr) {
    for (const std::string& name : step.actions) drop_action_(name);
    return;
  }
  GMenuModel* section = nullptr;
  GMenu* target = step.menu;
  if (step.section != kWholeMenu) {
    // Returns a reference of its own, hence the unref at the end.
    section = g_menu_model_get_item_link(G_MENU_MODEL(step.menu), step.section, G_MENU_LINK_SECTION);
    target = G_MENU(section);
  }
  if (step.entry != nullptr) {
    g_menu_insert_item(target, step.at, step.entry);
  } else {
    g_menu_remove(target, step.at);
  }
  if (section != nullptr) g_object_unref(section);
}

void MenuSteps::release(Step& step) {
  if (step.menu != nullptr) g_object_unref(step.menu);
  if (step.entry != nullptr) g_object_unref(step.entry);
  step.menu = nullptr;
  step.entry = nullptr;
}

}  // namespace zelo::shell::gtk

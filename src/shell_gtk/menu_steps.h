#pragma once

// Changes to the menu bar's models waiting to be made a few at a time.
//
// Every window's bar builds the widgets of an item as soon as the item enters
// a model it shows, so filling a menu with thousands of items at once holds
// the main loop for seconds. Queued here instead, the changes are made in
// order, a slice per turn. A step names its place as the menu and the index
// of the section in it, looked up when the step is made: by then the steps
// before it have shaped the menu as the step was planned against.

#include <gio/gio.h>

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace zelo::shell::gtk {

class MenuSteps {
 public:
  // `drop_action` lets go of an action that a removed item used.
  explicit MenuSteps(std::function<void(const std::string&)> drop_action);
  ~MenuSteps();
  MenuSteps(const MenuSteps&) = delete;
  MenuSteps& operator=(const MenuSteps&) = delete;

  // `section` is the index of a section of `menu`, or kWholeMenu for the
  // menu itself; `at` is an index in it, or kAtEnd to append.
  static constexpr int kWholeMenu = -1;
  static constexpr int kAtEnd = -1;

  // Queues inserting `entry` (a reference of its own is kept).
  void insert(GMenu* menu, int section, int at, GMenuItem* entry);
  // Queues removing the item at `at`.
  void remove(GMenu* menu, int section, int at);
  // Queues letting go of these actions, once the steps before have removed
  // the items that used them.
  void drop_actions(std::vector<std::string> names);

  bool empty() const { return steps_.empty(); }
  std::size_t size() const { return steps_.size(); }

  // Makes the steps in order until none is left, `limit` are made or the
  // monotonic clock (g_get_monotonic_time) has passed `deadline`.
  void make(std::size_t limit, gint64 deadline);

  // The menus of the waiting steps are no longer shown: forgets the steps
  // and lets go of the actions they would have let go of.
  void abandon();

 private:
  struct Step {
    GMenu* menu = nullptr;  // nullptr: let go of `actions`
    int section = kWholeMenu;
    int at = kAtEnd;
    GMenuItem* entry = nullptr;  // nullptr: remove the item at `at`
    std::vector<std::string> actions{};
  };

  void make_one(Step& step);
  static void release(Step& step);

  std::function<void(const std::string&)> drop_action_;
  std::deque<Step> steps_;
};

}  // namespace zelo::shell::gtk

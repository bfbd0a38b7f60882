// The menu bar of the GTK shell under real pointer and key input: a Bookmarks
// menu of 10,000 bookmarks fills over several turns, holding back while a
// menu is open, and ends up with every item in order; a refill that arrives
// while it is still filling shows exactly the newest items; a refill under an
// open menu waits until the menu has closed and then shows, the bar keeps
// working afterwards, and refilling the History menu leaves the Bookmarks
// menu untouched.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "config/app_context.h"
#include "config/embedded_assets.h"
#include "menu_bar_widget.h"
#include "menu_model_text.h"
#include "own_home.h"
#include "page_script.h"
#include "shell_gtk/gtk_internal.h"
#include "x_click.h"

namespace zelo::shell::gtk {
namespace {

using Kind = MenuItem::Kind;

// Warnings and critical messages of GTK and GObject: what a menu model
// changed under an open menu makes GTK print.
std::atomic<int> toolkit_warnings{0};

GLogWriterOutput count_toolkit_warnings(GLogLevelFlags level, const GLogField* fields, gsize count,
                                        gpointer data) {
  if ((level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)) != 0) {
    for (gsize i = 0; i < count; ++i) {
      if (std::string_view(fields[i].key) != "GLIB_DOMAIN" || fields[i].length != -1) continue;
      const std::string_view domain = static_cast<const char*>(fields[i].value);
      if (domain.starts_with("Gtk") || domain.starts_with("GLib-GObject")) ++toolkit_warnings;
    }
  }
  return g_log_writer_default(level, fields, count, data);
}

MenuItem item(std::string id, std::string text) {
  return {.kind = Kind::kItem, .id = std::move(id), .text = std::move(text)};
}

// `folders` folders of 100 bookmarks each (10,000 bookmarks in 100 folders
// by default), then "Import Bookmarks…". Bookmarks are named and numbered
// with `prefix`.
std::vector<MenuItem> bookmark_items(int folders = 100, const std::string& prefix = "") {
  std::vector<MenuItem> items;
  for (int f = 0; f < folders; ++f) {
    MenuItem folder{.kind = Kind::kSubmenu, .id = "bookmark-folder-" + std::to_string(f),
                    .text = "Folder " + std::to_string(f)};
    for (int b = 0; b < 100; ++b) {
      const std::string n = prefix + std::to_string(f * 100 + b);
      folder.children.push_back(item("bookmark-open-" + n, "Bookmark " + n));
    }
    items.push_back(std::move(folder));
  }
  items.push_back({.kind = Kind::kSeparator});
  items.push_back(item("import-bookmarks", "Import Bookmarks\u2026"));
  return items;
}

// The two fixed items, then pages `newest` down to `newest - 9`.
std::vector<MenuItem> history_items(int newest) {
  std::vector<MenuItem> items = {item("history-show-all", "Show All History"),
                                 {.kind = Kind::kSeparator}};
  for (int n = newest; n > newest - 10; --n) {
    items.push_back(item("history-open-" + std::to_string(n), "Page " + std::to_string(n)));
  }
  return items;
}

// The model of the bar's menu at `index`, and of that menu's section.
GMenuModel* bar_menu(int index) {
  GMenuModel* bar = gtk_application_get_menubar(GTK_APPLICATION(g_application_get_default()));
  GMenuModel* menu = g_menu_model_get_item_link(bar, index, G_MENU_LINK_SUBMENU);
  if (menu != nullptr) g_object_unref(menu);  // the bar keeps it
  return menu;
}
GMenuModel* section_of(GMenuModel* menu, int index) {
  GMenuModel* section = g_menu_model_get_item_link(menu, index, G_MENU_LINK_SECTION);
  if (section != nullptr) g_object_unref(section);  // the menu keeps it
  return section;
}

std::string label_at(GMenuModel* section, int index) {
  return testing_support::menu_item_text(section, index, G_MENU_ATTRIBUTE_LABEL);
}
std::string action_at(GMenuModel* section, int index) {
  return testing_support::menu_item_text(section, index, G_MENU_ATTRIBUTE_ACTION);
}

// What a menu model holds, depth first, a line each: "section" where a
// section starts, an item's label and action, and "{" and "}" around the
// items of a submenu.
std::vector<std::string> model_lines(GMenuModel* menu) {
  std::vector<std::string> lines;
  struct Walk {
    std::vector<std::string>& lines;
    void operator()(GMenuModel* menu) const {
      for (int i = 0; i < g_menu_model_get_n_items(menu); ++i) {
        if (GMenuModel* section = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SECTION)) {
          lines.push_back("section");
          (*this)(section);
          g_object_unref(section);
          continue;
        }
        lines.push_back(label_at(menu, i) + " " + action_at(menu, i));
        if (GMenuModel* submenu = g_menu_model_get_item_link(menu, i, G_MENU_LINK_SUBMENU)) {
          lines.push_back("{");
          (*this)(submenu);
          lines.push_back("}");
          g_object_unref(submenu);
        }
      }
    }
  };
  Walk{lines}(menu);
  return lines;
}

// The lines of `model_lines` for a menu showing `items` (plain items with
// plain ids and submenus): a section per run of items between separators.
std::vector<std::string> expected_lines(const std::vector<MenuItem>& items) {
  std::vector<std::string> lines;
  struct Walk {
    std::vector<std::string>& lines;
    void operator()(const std::vector<MenuItem>& items) const {
      bool in_section = false;
      for (const MenuItem& item : items) {
        if (item.kind == Kind::kSeparator) {
          in_section = false;
          continue;
        }
        if (!in_section) lines.push_back("section");
        in_section = true;
        if (item.kind != Kind::kSubmenu) {
          lines.push_back(item.text + " app.menu-item-" + item.id);
          continue;
        }
        lines.push_back(item.text + " ");
        lines.push_back("{");
        (*this)(item.children);
        lines.push_back("}");
      }
    }
  };
  Walk{lines}(items);
  return lines;
}

bool has_app_action(const std::string& name) {
  return g_action_map_lookup_action(G_ACTION_MAP(g_application_get_default()), name.c_str()) != nullptr;
}

// Counts the "items-changed" signals of the models it watches.
class ChangeCounter {
 public:
  ~ChangeCounter() {
    for (GMenuModel* model : watched_) g_signal_handlers_disconnect_by_data(model, &changes_);
  }
  void watch(GMenuModel* model) {
    g_signal_connect(model, "items-changed",
                     G_CALLBACK(+[](GMenuModel*, gint, gint, gint, gpointer data) { ++*static_cast<int*>(data); }),
                     &changes_);
    watched_.push_back(model);
  }
  int changes() const { return changes_; }

 private:
  int changes_ = 0;
  std::vector<GMenuModel*> watched_;
};

// The top-level items of the window's menu bar, and the menu of one.
std::vector<GtkWidget*> bar_items(GtkWindow* window) {
  std::vector<GtkWidget*> items;
  GtkWidget* bar = testing_support::menu_bar_in(GTK_WIDGET(window));
  if (bar == nullptr) return items;
  for (GtkWidget* entry = gtk_widget_get_first_child(bar); entry != nullptr;
       entry = gtk_widget_get_next_sibling(entry)) {
    items.push_back(entry);
  }
  return items;
}
GtkWidget* menu_of(GtkWidget* bar_item) {
  for (GtkWidget* child = gtk_widget_get_first_child(bar_item); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GTK_IS_POPOVER(child)) return child;
  }
  return nullptr;
}

// The shown button of a menu with that text, if any.
GtkWidget* button_with_text(GtkWidget* widget, const std::string& text) {
  if (std::string_view(G_OBJECT_TYPE_NAME(widget)) == "GtkModelButton" && gtk_widget_get_mapped(widget)) {
    gchar* shown = nullptr;
    g_object_get(widget, "text", &shown, nullptr);
    const bool same = shown != nullptr && text == shown;
    g_free(shown);
    if (same) return widget;
  }
  for (GtkWidget* child = gtk_widget_get_first_child(widget); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (GtkWidget* found = button_with_text(child, text)) return found;
  }
  return nullptr;
}

bool click_middle(GtkWidget* widget) {
  return testing_support::click_in_widget(widget, gtk_widget_get_width(widget) / 2.0,
                                          gtk_widget_get_height(widget) / 2.0);
}

bool press_key(const char* key) {
  const std::string command = std::string("xdotool key ") + key;
  gint status = 0;
  return g_spawn_command_line_sync(command.c_str(), nullptr, nullptr, &status, nullptr) &&
         g_spawn_check_wait_status(status, nullptr);
}

// Turns the main loop a while without waiting for anything.
void turn_main_loop(int times) {
  for (int i = 0; i < times; ++i) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

class MenuBarGtkTest : public testing_support::OwnHomeTest {};

TEST_F(MenuBarGtkTest, BookmarksFillInSlicesAndRefillsWaitForAnOpenMenu) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  g_log_set_writer_func(count_toolkit_warnings, nullptr, nullptr);
  GtkShell shell;
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  context.identifier = "io.zelobrowser.MenuBarTest";
  auto chosen = std::make_shared<std::vector<std::string>>();
  shell.add_menu_listener([chosen](const std::string& id) { chosen->push_back(id); });

  char program[] = "zelo_menu_bar_gtk_tests";
  char* argv[] = {program, nullptr};
  bool ran_setup = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    ran_setup = true;
    auto window = std::static_pointer_cast<GtkWindowImpl>(shell.window("main"));
    if (!window) return Error("no window");
    EXPECT_TRUE(shell.set_menu_bar({{.kind = Kind::kSubmenu, .id = "bookmarks-menu", .text = "Bookmarks",
                                     .children = bookmark_items()},
                                    {.kind = Kind::kSubmenu, .id = "history-menu", .text = "History",
                                     .children = history_items(10)}})
                    .ok());
    const std::vector<std::string> all_bookmarks = expected_lines(bookmark_items());
    EXPECT_LT(model_lines(bar_menu(0)).size(), all_bookmarks.size() / 10)
        << "10,000 bookmarks are not put into the menu all at once";
    EXPECT_TRUE(wait_until([&] {
      const std::vector<GtkWidget*> items = bar_items(window->native());
      return items.size() == 2 && gtk_widget_get_mapped(items[1]) && shell.focused_window() != nullptr;
    }));
    const std::vector<GtkWidget*> items = bar_items(window->native());
    if (items.size() != 2) return Error("no menu bar");
    GtkWidget* bookmarks_menu = menu_of(items[0]);
    GtkWidget* history_menu = menu_of(items[1]);
    if (bookmarks_menu == nullptr || history_menu == nullptr) return Error("no Bookmarks or History menu");

    {
      SCOPED_TRACE("the filling holds back while a menu is open, then goes on to every bookmark in order");
      // Opened once the first folders are in.
      EXPECT_TRUE(wait_until([&] { return model_lines(bar_menu(0)).size() > 100; }));
      EXPECT_TRUE(click_middle(items[0]));
      EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(bookmarks_menu); }));
      const std::vector<std::string> while_open = model_lines(bar_menu(0));
      EXPECT_GT(while_open.size(), 0u);
      EXPECT_LT(while_open.size(), all_bookmarks.size()) << "the menu opened once the filling had ended";
      turn_main_loop(200);
      EXPECT_TRUE(gtk_widget_get_mapped(bookmarks_menu));
      EXPECT_EQ(model_lines(bar_menu(0)), while_open);
      EXPECT_TRUE(press_key("Escape"));
      EXPECT_TRUE(wait_until([&] { return !gtk_widget_get_mapped(bookmarks_menu); }));
      EXPECT_TRUE(wait_until([&] { return model_lines(bar_menu(0)) == all_bookmarks; }));
      EXPECT_TRUE(has_app_action("menu-item-bookmark-open-9999"));
      // History, after Bookmarks in the bar, comes after it.
      EXPECT_TRUE(wait_until([&] { return model_lines(bar_menu(1)) == expected_lines(history_items(10)); }));
    }

    GMenuModel* application_bar = gtk_application_get_menubar(GTK_APPLICATION(g_application_get_default()));
    const auto window_bar = [](GtkWindow* shown) {
      return gtk_popover_menu_bar_get_menu_model(GTK_POPOVER_MENU_BAR(testing_support::menu_bar_in(GTK_WIDGET(shown))));
    };
    {
      SCOPED_TRACE("each window shows the whole bar; a new window's bar fills over a few turns");
      EXPECT_EQ(model_lines(window_bar(window->native())), model_lines(application_bar));
      auto opened = shell.create_window({.label = "second", .title = "Second", .focus = false});
      if (!opened.ok()) return Error(opened.message());
      auto second = std::static_pointer_cast<GtkWindowImpl>(*opened);
      GMenuModel* second_bar = window_bar(second->native());
      EXPECT_LT(model_lines(second_bar).size(), all_bookmarks.size() / 10)
          << "10,000 bookmarks are not put into the new bar all at once";
      EXPECT_TRUE(wait_until([&] { return model_lines(second_bar) == model_lines(application_bar); }));
      (void)second->close();

      // A window closed while its bar still fills takes its part of the
      // filling with it; the other windows' bars go on following the model.
      auto closing = shell.create_window({.label = "third", .title = "Third", .focus = false});
      if (!closing.ok()) return Error(closing.message());
      turn_main_loop(20);
      auto third = std::static_pointer_cast<GtkWindowImpl>(*closing);
      EXPECT_NE(model_lines(window_bar(third->native())), model_lines(application_bar))
          << "the third window's bar had filled before it closed";
      (void)third->close();
      turn_main_loop(200);
    }

    GMenuModel* bookmarks = bar_menu(0);
    GMenuModel* history = bar_menu(1);
    if (g_menu_model_get_n_items(bookmarks) != 2 || g_menu_model_get_n_items(history) != 2) {
      return Error("the menus do not have two sections each");
    }
    GMenuModel* bookmark_folders = section_of(bookmarks, 0);
    GMenuModel* history_pages = section_of(history, 1);
    EXPECT_EQ(g_menu_model_get_n_items(bookmark_folders), 100);
    EXPECT_EQ(label_at(history_pages, 0), "Page 10");

    {
      SCOPED_TRACE("refilling History leaves the Bookmarks menu as it is");
      ChangeCounter bookmark_changes;
      bookmark_changes.watch(bookmarks);
      bookmark_changes.watch(bookmark_folders);
      bookmark_changes.watch(section_of(bookmarks, 1));
      ChangeCounter history_changes;
      history_changes.watch(history);
      history_changes.watch(section_of(history, 0));
      history_changes.watch(history_pages);
      EXPECT_TRUE(shell.set_submenu_items("history-menu", history_items(11)).ok());
      EXPECT_EQ(bookmark_changes.changes(), 0);
      EXPECT_EQ(bar_menu(0), bookmarks);
      EXPECT_EQ(section_of(bookmarks, 0), bookmark_folders);
      EXPECT_EQ(g_menu_model_get_n_items(bookmark_folders), 100);
      // Only the pages of History changed, in its own models.
      EXPECT_EQ(bar_menu(1), history);
      EXPECT_EQ(section_of(history, 1), history_pages);
      EXPECT_GT(history_changes.changes(), 0);
      EXPECT_EQ(label_at(history_pages, 0), "Page 11");
      EXPECT_EQ(label_at(history_pages, 9), "Page 2");

      const int before = history_changes.changes();
      EXPECT_TRUE(shell.set_submenu_items("history-menu", history_items(11)).ok());
      EXPECT_EQ(history_changes.changes(), before) << "the same items again change nothing";
    }
    {
      SCOPED_TRACE("a refill under an open menu waits until it has closed");
      EXPECT_TRUE(click_middle(items[1]));
      EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(history_menu); }));
      EXPECT_TRUE(wait_until([&] { return button_with_text(history_menu, "Page 11") != nullptr; }));
      ChangeCounter history_changes;
      history_changes.watch(history);
      history_changes.watch(history_pages);
      EXPECT_TRUE(shell.set_submenu_items("history-menu", history_items(12)).ok());
      EXPECT_TRUE(shell.set_submenu_items("history-menu", history_items(13)).ok());
      turn_main_loop(200);
      EXPECT_TRUE(gtk_widget_get_mapped(history_menu));
      EXPECT_EQ(history_changes.changes(), 0);
      EXPECT_EQ(label_at(history_pages, 0), "Page 11");
      EXPECT_EQ(shell.menu_bar()[1].children, history_items(13));

      EXPECT_TRUE(press_key("Escape"));
      EXPECT_TRUE(wait_until([&] { return !gtk_widget_get_mapped(history_menu); }));
      EXPECT_TRUE(wait_until([&] { return label_at(history_pages, 0) == "Page 13"; }));
      EXPECT_EQ(label_at(history_pages, 9), "Page 4");
    }
    {
      SCOPED_TRACE("the bar keeps working: a page of the refilled menu is chosen by a click");
      EXPECT_TRUE(click_middle(items[1]));
      GtkWidget* page = nullptr;
      EXPECT_TRUE(wait_until([&] { return (page = button_with_text(history_menu, "Page 13")) != nullptr; }));
      if (page != nullptr) {
        turn_main_loop(300);  // the menu in place and drawn
        EXPECT_TRUE(click_middle(page));
        EXPECT_TRUE(wait_until([&] { return !chosen->empty(); }));
        EXPECT_EQ(*chosen, std::vector<std::string>{"history-open-13"});
      }
      EXPECT_TRUE(wait_until([&] { return !gtk_widget_get_mapped(history_menu); }));
    }
    {
      SCOPED_TRACE("a refill while the filling goes on shows exactly the newest items");
      // Every folder renamed: the whole menu is emptied and filled again.
      std::vector<MenuItem> renamed = bookmark_items(100, "old-");
      EXPECT_TRUE(shell.set_submenu_items("bookmarks-menu", renamed).ok());
      turn_main_loop(20);
      EXPECT_NE(model_lines(bar_menu(0)), expected_lines(renamed)) << "the filling had ended";
      const std::vector<MenuItem> newest = bookmark_items(50, "new-");
      EXPECT_TRUE(shell.set_submenu_items("bookmarks-menu", newest).ok());
      EXPECT_TRUE(wait_until([&] { return model_lines(bar_menu(0)) == expected_lines(newest); }));
      turn_main_loop(200);
      EXPECT_EQ(model_lines(bar_menu(0)), expected_lines(newest)) << "nothing more arrives afterwards";
      // The actions of items no longer shown are gone; those shown are there.
      EXPECT_FALSE(has_app_action("menu-item-bookmark-open-old-0"));
      EXPECT_FALSE(has_app_action("menu-item-bookmark-open-9999"));
      EXPECT_TRUE(has_app_action("menu-item-bookmark-open-new-4999"));
      EXPECT_EQ(model_lines(window_bar(window->native())), model_lines(application_bar))
          << "the window's bar followed every change";
    }
    EXPECT_EQ(toolkit_warnings.load(), 0);
    (void)window->close();
    return {};
  });
  EXPECT_TRUE(ran_setup);
  EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.message());
}

}  // namespace
}  // namespace zelo::shell::gtk

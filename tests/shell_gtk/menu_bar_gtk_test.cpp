// The menu bar of the GTK shell under real pointer and key input: a refill
// under an open menu waits until the menu has closed and then shows, the bar
// keeps working afterwards, and refilling the History menu leaves a
// Bookmarks menu of 10,000 bookmarks untouched.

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

// 10,000 bookmarks in 100 folders, then "Import Bookmarks…".
std::vector<MenuItem> bookmark_items() {
  std::vector<MenuItem> items;
  for (int f = 0; f < 100; ++f) {
    MenuItem folder{.kind = Kind::kSubmenu, .id = "bookmark-folder-" + std::to_string(f),
                    .text = "Folder " + std::to_string(f)};
    for (int b = 0; b < 100; ++b) {
      const std::string n = std::to_string(f * 100 + b);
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
  gchar* label = nullptr;
  if (!g_menu_model_get_item_attribute(section, index, G_MENU_ATTRIBUTE_LABEL, "s", &label)) return {};
  std::string out = label;
  g_free(label);
  return out;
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
  for (GtkWidget* child = gtk_widget_get_first_child(GTK_WIDGET(window)); child != nullptr;
       child = gtk_widget_get_next_sibling(child)) {
    if (!GTK_IS_POPOVER_MENU_BAR(child)) continue;
    for (GtkWidget* entry = gtk_widget_get_first_child(child); entry != nullptr;
         entry = gtk_widget_get_next_sibling(entry)) {
      items.push_back(entry);
    }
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

TEST_F(MenuBarGtkTest, RefillsWaitForAnOpenMenuAndTouchOnlyTheirOwnMenu) {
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
    EXPECT_TRUE(wait_until([&] {
      const std::vector<GtkWidget*> items = bar_items(window->native());
      return items.size() == 2 && gtk_widget_get_mapped(items[1]) && shell.focused_window() != nullptr;
    }));
    const std::vector<GtkWidget*> items = bar_items(window->native());
    if (items.size() != 2) return Error("no menu bar");
    GtkWidget* history_menu = menu_of(items[1]);
    if (history_menu == nullptr) return Error("no History menu");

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
    EXPECT_EQ(toolkit_warnings.load(), 0);
    (void)window->close();
    return {};
  });
  EXPECT_TRUE(ran_setup);
  EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.message());
}

}  // namespace
}  // namespace zelo::shell::gtk

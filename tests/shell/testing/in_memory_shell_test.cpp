#include "shell/testing/in_memory_shell.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "shell/app_origin.h"

namespace zelo::shell::testing {
namespace {

WebviewSettings tab(std::string label, std::string url = "https://example.com/") {
  WebviewSettings settings;
  settings.label = std::move(label);
  settings.url = std::move(url);
  settings.bounds = {220, 64, 980, 736};
  return settings;
}

TEST(InMemoryShell, WindowsAndWebviewsAreFoundByLabelAndLabelsAreUnique) {
  InMemoryShell shell;
  auto main = shell.create_window({.label = "main", .title = "Zelo"});
  ASSERT_TRUE(main.ok());
  EXPECT_EQ(shell.webview("main")->url(), "zelo://app/index.html");
  EXPECT_TRUE(is_app_content_url(shell.webview("main")->url()));

  auto page = (*main)->create_child_webview(tab("page-tab-1"));
  ASSERT_TRUE(page.ok());
  EXPECT_EQ(shell.webview("page-tab-1")->window_label(), "main");

  auto twin = (*main)->create_child_webview(tab("page-tab-1"));
  ASSERT_FALSE(twin.ok());
  EXPECT_EQ(twin.message(), "A webview labelled page-tab-1 already exists");
  EXPECT_FALSE((*main)->create_child_webview(tab("main")).ok());

  // A closed webview frees its label at once.
  ASSERT_TRUE((*page)->close().ok());
  EXPECT_EQ(shell.webview("page-tab-1"), nullptr);
  EXPECT_TRUE((*main)->create_child_webview(tab("page-tab-1")).ok());
}

TEST(InMemoryShell, WindowEventsComeFromTheMainLoopNotFromTheCall) {
  InMemoryShell shell;
  std::vector<std::string> seen;
  shell.add_window_listener([&](const WindowEvent& event) {
    const char* kinds[] = {"focused", "unfocused", "destroyed"};
    seen.push_back(std::string(kinds[static_cast<int>(event.kind)]) + " " + event.label);
  });
  auto main = shell.create_window({.label = "main"});
  auto second = shell.create_window({.label = "browser-window-2"});
  ASSERT_TRUE(main.ok() && second.ok());
  EXPECT_TRUE(seen.empty());
  shell.pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"focused main", "unfocused main",
                                            "focused browser-window-2"}));
  EXPECT_EQ(shell.focused_window()->label(), "browser-window-2");

  seen.clear();
  ASSERT_TRUE((*main)->create_child_webview(tab("page-tab-1")).ok());
  ASSERT_TRUE((*main)->close().ok());
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(shell.webview("page-tab-1"), nullptr);
  EXPECT_EQ(shell.window("main"), nullptr);
  shell.pump();
  EXPECT_EQ(seen, (std::vector<std::string>{"destroyed main"}));
}

TEST(InMemoryShell, EventsAreRecordedForExistingTargetsOnly) {
  InMemoryShell shell;
  ASSERT_TRUE(shell.create_window({.label = "main"}).ok());
  EXPECT_TRUE(shell.emit_to("main", "browser://open-settings", "null").ok());
  auto missing = shell.emit_to("browser-window-9", "browser://open-settings", "null");
  EXPECT_FALSE(missing.ok());
  EXPECT_EQ(shell.events(),
            (std::vector<EmittedEvent>{{"main", "browser://open-settings", "null"}}));
}

TEST(InMemoryShell, AWorkerShellCallWaitsForTheMainLoop) {
  InMemoryShell shell;
  auto main = shell.create_window({.label = "main"});
  ASSERT_TRUE(main.ok());
  std::atomic<bool> created = false;
  shell.tasks().spawn([&] {
    auto result = shell.window("main")->create_child_webview(tab("page-tab-1"));
    created = result.ok();
  });
  ASSERT_TRUE(shell.pump_until([&] { return created.load(); }));
  EXPECT_NE(shell.webview_record("page-tab-1"), nullptr);
}

TEST(InMemoryShell, ScriptResultsArriveOnceAndFailWhenTheWebviewCloses) {
  InMemoryShell shell;
  auto main = shell.create_window({.label = "main"});
  auto page = (*main)->create_child_webview(tab("page-tab-1"));
  auto record = shell.webview_record("page-tab-1");

  std::vector<std::string> answers;
  auto keep = [&](Result<std::string> result) {
    answers.push_back(result.ok() ? *result : "error: " + result.message());
  };
  (*page)->evaluate_script_with_result("1 + 1", ScriptWorld::kIsolated, keep);
  (*page)->evaluate_script_with_result("document.title", ScriptWorld::kIsolated, keep);
  ASSERT_EQ(record->pending_script_results(), 2u);
  record->answer_next_script(std::string("2"));
  EXPECT_EQ(answers, std::vector<std::string>{"2"});
  ASSERT_TRUE((*page)->close().ok());
  shell.pump();
  EXPECT_EQ(answers, (std::vector<std::string>{"2", "error: The webview was closed"}));
  auto scripts = record->evaluated_scripts();
  ASSERT_EQ(scripts.size(), 2u);
  EXPECT_EQ(scripts[0].world, ScriptWorld::kIsolated);
}

TEST(InMemoryShell, MenusDialogsAndSecondStartsAreDrivenByTheTest) {
  InMemoryShell shell;
  ASSERT_TRUE(shell.create_window({.label = "main"}).ok());
  MenuItem view{.kind = MenuItem::Kind::kSubmenu, .id = "view-menu", .text = "View"};
  view.children.push_back({.kind = MenuItem::Kind::kCheck, .id = "tab-position-left", .checked = true});
  ASSERT_TRUE(shell.set_menu_bar({view}).ok());
  ASSERT_TRUE(shell.set_menu_item_checked("tab-position-left", false).ok());
  EXPECT_FALSE(shell.menu_bar()[0].children[0].checked);
  EXPECT_FALSE(shell.set_menu_item_checked("view-menu", true).ok());
  ASSERT_TRUE(shell.set_submenu_items("view-menu", {}).ok());
  EXPECT_TRUE(shell.menu_bar()[0].children.empty());

  std::vector<std::string> chosen;
  shell.add_menu_listener([&](const std::string& id) { chosen.push_back(id); });
  shell.choose_menu_item("zoom-in");
  EXPECT_EQ(chosen, std::vector<std::string>{"zoom-in"});

  std::optional<std::vector<std::string>> picked;
  shell.save_file_dialog("main", {.default_path = "bookmarks.html"},
                         [&](auto paths) { picked = std::move(paths); });
  ASSERT_EQ(shell.pending_dialogs(), 1u);
  EXPECT_EQ(shell.next_dialog().options.default_path, "bookmarks.html");
  shell.answer_next_dialog(std::vector<std::string>{"/tmp/out.html"});
  ASSERT_TRUE(picked.has_value());
  EXPECT_EQ(picked->at(0), "/tmp/out.html");

  std::vector<std::string> forwarded;
  shell.set_second_instance_handler([&](auto args, auto) { forwarded = std::move(args); });
  shell.start_second_instance({"--private", "https://example.com"}, "/");
  EXPECT_EQ(forwarded.size(), 2u);
}

TEST(InMemoryShell, MenuChangesShowOnlyWhatDiffersAndWaitWhileABarMenuIsOpen) {
  InMemoryShell shell;
  using Kind = MenuItem::Kind;
  auto item = [](std::string id) { return MenuItem{.kind = Kind::kItem, .id = id, .text = id}; };
  const MenuItem history{.kind = Kind::kSubmenu, .id = "history-menu", .text = "History",
                         .children = {item("h1")}};
  const MenuItem view{.kind = Kind::kSubmenu, .id = "view-menu", .text = "View",
                      .children = {{.kind = Kind::kCheck, .id = "left", .checked = true}}};
  ASSERT_TRUE(shell.set_menu_bar({view, history}).ok());
  EXPECT_EQ(shell.menu_changes(), std::vector<std::string>{""});
  EXPECT_TRUE(shell.has_submenu("history-menu"));
  EXPECT_FALSE(shell.has_submenu("left"));
  shell.clear_menu_changes();

  ASSERT_TRUE(shell.set_submenu_items("history-menu", {item("h1")}).ok());
  ASSERT_TRUE(shell.set_menu_bar({view, history}).ok());
  EXPECT_TRUE(shell.menu_changes().empty()) << "the same items again change nothing";

  shell.open_bar_menu();
  ASSERT_TRUE(shell.set_submenu_items("history-menu", {item("h2")}).ok());
  ASSERT_TRUE(shell.set_submenu_items("history-menu", {item("h3")}).ok());
  ASSERT_TRUE(shell.set_menu_item_checked("left", false).ok());
  EXPECT_EQ(shell.menu_bar()[1].children, std::vector<MenuItem>{item("h3")});
  EXPECT_EQ(shell.shown_menu_bar()[1].children, std::vector<MenuItem>{item("h1")});
  EXPECT_FALSE(shell.shown_menu_bar()[0].children[0].checked) << "a check mark changes at once";
  EXPECT_TRUE(shell.menu_changes().empty());
  shell.close_bar_menu();
  EXPECT_EQ(shell.shown_menu_bar(), shell.menu_bar());
  EXPECT_EQ(shell.menu_changes(), std::vector<std::string>{"history-menu"});

  // Changed and changed back while open: nothing to show once closed.
  shell.clear_menu_changes();
  shell.open_bar_menu();
  ASSERT_TRUE(shell.set_submenu_items("history-menu", {item("h4")}).ok());
  ASSERT_TRUE(shell.set_submenu_items("history-menu", {item("h3")}).ok());
  shell.close_bar_menu();
  EXPECT_TRUE(shell.menu_changes().empty());
}

TEST(InMemoryShell, AnUnansweredCallIsRejectedWhenItsReplyIsDropped) {
  InMemoryShell shell;
  ASSERT_TRUE(shell.create_window({.label = "main"}).ok());
  shell.set_ipc_handler([](CommandCall) {});
  auto outcome = shell.call("main", "anything");
  EXPECT_EQ(outcome, (CallOutcome{false, "The command ended without an answer"}));
}

TEST(TaskRuntime, BlockedTasksDoNotKeepOthersFromRunning) {
  TaskRuntime runtime;
  std::atomic<int> released = 0;
  std::atomic<bool> gate = false;
  for (int i = 0; i < 20; ++i) {
    runtime.spawn([&] {
      while (!gate.load()) std::this_thread::yield();
      ++released;
    });
  }
  runtime.spawn([&] { gate = true; });
  runtime.wait_idle();
  EXPECT_EQ(released.load(), 20);
  EXPECT_GE(runtime.worker_count(), 21u);
}

}  // namespace
}  // namespace zelo::shell::testing

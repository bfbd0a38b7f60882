/*
 * Drives the command dispatcher through a fixture browser and pins its replies, mostly with small
 * tables made for the test. A call passes the capability check, is matched to a handler by name,
 * has its arguments read, and then meets the handler's own checks; the first failure is the reply.
 * Some commands answer inside the call, while others run as tasks off the main thread and answer
 * later. The last tests cover the command list itself, registration mistakes and handlers that
 * throw.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "browser_fixture.h"
#include "commands/all_commands.h"
#include "json/writer.h"

namespace zelo::testing {
namespace {

using dispatch::CommandContext;
using dispatch::CommandReply;
using json::CommandArguments;

// A reply body is JSON text, so a plain string has to be quoted and escaped before a handler
// returns it.
std::string json_string(std::string_view text) {
  std::string out;
  json::append_string(out, text);
  return out;
}

// A table whose arms echo the arguments they read, so the dispatcher's
// reading can be seen in the reply.
dispatch::CommandTable echo_table(std::atomic<int>* ran = nullptr) {
  // The counter is optional and is captured as a pointer, so it must outlive the table and any
  // browser built from it.
  dispatch::CommandTable table;
  table.add("navigate", [ran](CommandContext&, const CommandArguments& args) -> CommandReply {
    auto tab = args.text("tabId");
    if (!tab) return tab.error();
    auto url = args.text("url");
    if (!url) return url.error();
    // Counted after both arguments were read, so a failed read leaves the count as it was.
    if (ran) ++*ran;
    return json_string(*tab + " " + *url);
  });
  table.add("select_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    auto tab = args.text("tabId");
    if (!tab) return tab.error();
    return json_string(context.caller_label + " " + *tab);
  });
  table.add("resize_tab_split", [](CommandContext&, const CommandArguments& args) -> CommandReply {
    // There are two limits here. The reader takes whole numbers from 0 to 255, so 256 fails as an
    // argument error. A value such as 10 is read correctly and is then refused by the handler,
    // which accepts 20 to 80 inclusive.
    auto percent = args.byte("firstPanePercent");
    if (!percent) return percent.error();
    if (*percent < 20 || *percent > 80) return Error("Invalid split divider position");
    return std::string("null");
  });
  table.add("control_address_suggestions_popover",
            [](CommandContext&, const CommandArguments& args) -> CommandReply {
              auto index = args.index("selectedIndex");
              if (!index) return index.error();
              return std::to_string(*index);
            });
  table.add("create_tab", [](CommandContext&, const CommandArguments& args) -> CommandReply {
    // The result has two layers: the outer one says whether the read failed, the inner optional
    // whether a value was given. Absent and null both leave the optional empty, and value_or turns
    // that into false.
    auto is_private = args.optional_flag("private");
    if (!is_private) return is_private.error();
    return std::string(is_private->value_or(false) ? "\"private\"" : "\"ordinary\"");
  });
  table.add("cycle_tab", [](CommandContext&, const CommandArguments& args) -> CommandReply {
    auto backwards = args.flag("backwards");
    if (!backwards) return backwards.error();
    auto order = args.optional_texts("orderedTabIds");
    if (!order) return order.error();
    // An absent list and an empty list differ: without orderedTabIds the reply ends in
    // "unordered", while [] would give "ordered 0".
    return json_string(std::string(*backwards ? "back" : "forward") +
                  (order->has_value() ? " ordered " + std::to_string((*order)->size()) : " unordered"));
  });
  table.add("set_tab_dragging", [](CommandContext&, const CommandArguments& args) -> CommandReply {
    auto dragging = args.flag("dragging");
    if (!dragging) return dragging.error();
    auto tab = args.optional_text("tabId");
    if (!tab) return tab.error();
    auto target = args.optional_text("targetTabId");
    if (!target) return target.error();
    auto type = args.optional_text("dragType");
    if (!type) return type.error();
    auto cancelled = args.optional_flag("cancelled");
    if (!cancelled) return cancelled.error();
    // Adds the booleans as 0 or 1. It counts arguments that were given, not ones that are true, so
    // cancelled set to false would add 1. The required dragging flag is not counted.
    const int given = tab->has_value() + target->has_value() + type->has_value() + cancelled->has_value();
    return std::to_string(given);
  });
  table.add("focus_browser_tab", [](CommandContext& context, const CommandArguments& args) -> CommandReply {
    // The flag is read before the caller is looked at, so a caller who is not allowed still hears
    // about a missing argument first.
    auto pointer_down = args.flag("pointerDown");
    if (!pointer_down) return pointer_down.error();
    if (!context.caller_label.starts_with("page-")) return Error("Only browser pages can request focus");
    return std::string("null");
  });
  return table;
}

// One call and its full outcome. The label is the webview that makes the call, and expected holds
// both success or failure and the exact text.
struct Case {
  const char* label;
  const char* command;
  const char* payload;
  shell::testing::CallOutcome expected;
};

TEST(Dispatcher, MatchesNamesExactlyAndReadsArgumentsAsTheTableSays) {
  BrowserFixture browser(echo_table());
  const Case cases[] = {
      // names: exact, case-sensitive, whole. The capability table is asked
      // first, and a name it does not hold is refused there, even from the UI.
      {"main", "navigate", R"({"tabId":"tab-1","url":"a.test"})", ok(R"("tab-1 a.test")")},
      {"main", "Navigate", "{}", error("Command Navigate not allowed by ACL")},
      {"main", "navigate ", "{}", error("Command navigate  not allowed by ACL")},
      {"main", "relo", "{}", error("Command relo not allowed by ACL")},
      // admitted by the table, but without a handler
      {"main", "session_test_phase", "{}", error("Command session_test_phase not found")},
      {"main", "report_session_test", "{}", error("Command report_session_test not found")},
      // a command whose body is not built yet
      {"main", "reload", R"({"tabId":"tab-1"})", error("Command reload not found")},
      // argument errors name the key and the command
      {"main", "navigate", R"({"tabId":"tab-1"})",
       error("invalid args `url` for command `navigate`: command navigate missing required key url")},
      {"main", "select_tab", R"({"tabId":5})",
       error("invalid args `tabId` for command `select_tab`: invalid type: integer `5`, expected a string")},
      {"main", "resize_tab_split", R"({"firstPanePercent":50.5})",
       error("invalid args `firstPanePercent` for command `resize_tab_split`: invalid type: floating point `50.5`, expected u8")},
      {"main", "resize_tab_split", R"({"firstPanePercent":-1})",
       error("invalid args `firstPanePercent` for command `resize_tab_split`: invalid value: integer `-1`, expected u8")},
      {"main", "resize_tab_split", R"({"firstPanePercent":300})",
       error("invalid args `firstPanePercent` for command `resize_tab_split`: invalid value: integer `300`, expected u8")},
      {"main", "resize_tab_split", R"({"firstPanePercent":256})",
       error("invalid args `firstPanePercent` for command `resize_tab_split`: invalid value: integer `256`, expected u8")},
      {"main", "resize_tab_split", R"({"firstPanePercent":10})", error("Invalid split divider position")},
      {"main", "control_address_suggestions_popover", R"({"selectedIndex":-1})",
       error("invalid args `selectedIndex` for command `control_address_suggestions_popover`: invalid value: integer `-1`, expected usize")},
      // optional arguments: absent, null and given
      {"main", "create_tab", "{}", ok(R"("ordinary")")},
      {"main", "create_tab", R"({"private":null})", ok(R"("ordinary")")},
      {"main", "create_tab", R"({"private":false})", ok(R"("ordinary")")},
      {"main", "create_tab", R"({"private":true})", ok(R"("private")")},
      {"main", "create_tab", R"({"private":"yes"})",
       error(R"(invalid args `private` for command `create_tab`: invalid type: string "yes", expected a boolean)")},
      {"main", "cycle_tab", R"({"backwards":true})", ok(R"("back unordered")")},
      {"main", "cycle_tab", R"({"backwards":false,"orderedTabIds":null})", ok(R"("forward unordered")")},
      {"main", "cycle_tab", R"({"backwards":false,"orderedTabIds":["tab-1"]})", ok(R"("forward ordered 1")")},
      {"main", "cycle_tab", R"({"orderedTabIds":[]})",
       error("invalid args `backwards` for command `cycle_tab`: command cycle_tab missing required key backwards")},
      {"main", "set_tab_dragging", R"({"dragging":false,"tabId":null,"targetTabId":null})", ok("0")},
      // members no argument names are ignored, also "app" and "state"
      {"main", "select_tab", R"({"tabId":"tab-1","app":1,"state":[],"extra":{}})", ok(R"("main tab-1")")},
      // arguments are read before the body checks its caller
      {"main", "focus_browser_tab", "{}",
       error("invalid args `pointerDown` for command `focus_browser_tab`: command focus_browser_tab missing required key pointerDown")},
      {"main", "focus_browser_tab", R"({"pointerDown":true})", error("Only browser pages can request focus")},
      // a payload that is not an object has no members
      {"main", "create_tab", "[true]", ok(R"("ordinary")")},
      {"main", "select_tab", "\"tab-1\"",
       error("invalid args `tabId` for command `select_tab`: command select_tab missing required key tabId")},
  };
  // The echo handlers keep nothing between calls, so one browser can serve the whole table and the
  // order of the cases does not matter.
  for (const Case& c : cases) {
    EXPECT_EQ(browser.call(c.label, c.command, c.payload), c.expected)
        << c.label << " " << c.command << " " << c.payload;
  }
}

TEST(Dispatcher, ANameThatIsNotACommandIsLeftUnhandledAndUnanswered) {
  // The capability check refuses such names before the dispatcher sees them;
  // the dispatcher on its own leaves them for the shell's not-found answer.
  BrowserFixture browser(echo_table());
  // Near misses of real names: other case, outer spaces, a letter too few or too many, and the
  // empty name. None of them may be trimmed or completed into a command.
  for (const char* name : {"Navigate", "navigate ", " navigate", "navigat", "relo", "", "navigatee"}) {
    // Notes that an answer arrived, whichever kind it was, so an early answer from the dispatcher
    // would show.
    struct Recorder : shell::ReplySink {
      void deliver(bool, std::string) override { answered = true; }
      bool answered = false;
    };
    auto recorder = std::make_shared<Recorder>();
    {
      shell::CommandCall call{name, shell::PayloadKind::kJson, "{}", "main", "zelo://app/index.html", true,
                              shell::Reply(recorder)};
      // A return of false means the dispatcher did not touch the reply, and answering is still up
      // to the caller. The reject below does that in the shell's place, and the flag must then be
      // set.
      EXPECT_FALSE(browser.dispatcher->invoke_handler(call)) << name;
      EXPECT_FALSE(recorder->answered);
      call.reply.reject(dispatch::not_found_message(call.name));
    }
    EXPECT_TRUE(recorder->answered);
  }
}

TEST(Dispatcher, ABytesPayloadFailsEveryArgument) {
  BrowserFixture browser(echo_table());
  shell::testing::InvokeOptions bytes;
  // The kind of payload decides, not its content: there are no keys to look up in bytes, and the
  // message says so where a JSON payload would be reported as missing the key.
  bytes.payload_kind = shell::PayloadKind::kBytes;
  EXPECT_EQ(browser.call("main", "select_tab", "\x01\x02", bytes),
            error("invalid args `tabId` for command `select_tab`: command select_tab expected a value for "
                  "key tabId but the IPC call used a bytes payload"));
}

TEST(Dispatcher, NothingRunsOnAnArgumentError) {
  std::atomic<int> ran = 0;
  BrowserFixture browser(echo_table(&ran));
  // The url is fine and tabId is missing. The second call adds it and moves the counter to 1,
  // which proves that the 0 before was not just a counter that never moves.
  EXPECT_FALSE(browser.call("main", "navigate", R"({"url":"a.test"})").ok);
  EXPECT_EQ(ran.load(), 0);
  EXPECT_TRUE(browser.call("main", "navigate", R"({"url":"a.test","tabId":"tab-1"})").ok);
  EXPECT_EQ(ran.load(), 1);
}

TEST(Dispatcher, TaskCommandsRunOffTheMainThreadAndMayAnswerAfterLaterCalls) {
  // The handler captures both flags by reference, so they are declared before the browser and
  // outlive it. on_main starts as true, so that the false expected at the end can come only from
  // the handler having run.
  std::atomic<bool> release = false;
  std::atomic<bool> on_main = true;
  dispatch::CommandTable table;
  table.add("find_in_page", [&](CommandContext& context, const CommandArguments&) -> CommandReply {
    on_main = context.app.is_main_thread();
    while (!release.load()) std::this_thread::yield();
    return std::string("3");
  });
  table.add("select_tab", [](CommandContext&, const CommandArguments&) -> CommandReply {
    return std::string("null");
  });
  BrowserFixture browser(std::move(table));
  auto find = browser.shell.invoke("main", "find_in_page", "{}");
  // Sent while the first command is still spinning on release. It is answered before invoke
  // returns, so a running task does not hold up later calls.
  auto select = browser.shell.invoke("main", "select_tab", "{}");
  // These two checks must not leave the test on failure. Returning before release is set would
  // leave the handler spinning for good.
  EXPECT_TRUE(select.answered());  // ran at once, inside the call
  EXPECT_FALSE(find.answered());
  release = true;
  EXPECT_EQ(browser.shell.wait(find), ok("3"));
  EXPECT_FALSE(on_main.load());
}

TEST(Dispatcher, ATaskMayWaitForTheMainThread) {
  dispatch::CommandTable table;
  table.add("create_tab", [](CommandContext& context, const CommandArguments&) -> CommandReply {
    shell::WebviewSettings page;
    page.label = "page-tab-2";
    // The handler runs as a task and needs the main thread to make the webview. The call must
    // therefore keep serving the main thread while it waits for the reply; if it merely blocked,
    // neither side could finish.
    auto created = context.app.window("main")->create_child_webview(page);
    if (!created) return created.error();
    return json_string((*created)->label());
  });
  BrowserFixture browser(std::move(table));
  EXPECT_EQ(browser.call("main", "create_tab"), ok(R"("page-tab-2")"));
  // The webview from the first call still holds its label, so the same handler now fails, and the
  // shell's error becomes the reply.
  EXPECT_EQ(browser.call("main", "create_tab"), error("A webview labelled page-tab-2 already exists"));
}

TEST(Dispatcher, EveryCommandIsInTheTableOnceWithItsRunMode) {
  auto entries = dispatch::command_entries();
  ASSERT_EQ(entries.size(), 55u);
  std::set<std::string_view> names;
  int tasks = 0;
  // Bound by reference because the address is compared below: find_command has to return the very
  // entry that is listed, not an equal copy. A copied loop variable would fail that comparison.
  for (const auto& entry : entries) {
    names.insert(entry.name);
    // The comparison adds 1 for a task and 0 otherwise. With 19 tasks among 55 entries, 36
    // commands are not tasks.
    tasks += entry.mode == dispatch::RunMode::kTask;
    EXPECT_EQ(dispatch::find_command(entry.name), &entry);
  }
  // The set drops repeats, so a size equal to the number of entries proves that no name is listed
  // twice.
  EXPECT_EQ(names.size(), 55u);
  // Bookmark import reads the person's file away from the main loop.
  EXPECT_EQ(tasks, 19);
  EXPECT_EQ(dispatch::find_command("desktop_test_browser_ui"), nullptr);
  EXPECT_EQ(dispatch::find_command("get_browser_stat"), nullptr);

  dispatch::CommandTable table;
  // Mistakes in registration show up while the table is built, not at the first call: a name
  // outside the command list throws, and so does a second handler for reload.
  EXPECT_THROW(table.add("no_such_command", nullptr), std::logic_error);
  table.add("reload", [](CommandContext&, const CommandArguments&) -> CommandReply { return std::string("null"); });
  EXPECT_THROW(table.add("reload", nullptr), std::logic_error);
  // The real table builds: no body is registered twice.
  EXPECT_NO_THROW(commands::build_command_table());
}

TEST(Dispatcher, AnExceptionInABodyIsAnsweredAndTheLoopGoesOn) {
  dispatch::CommandTable table;
  // This command runs inside the call on the main thread, so an exception that got out of the
  // handler would unwind through the loop. It is turned into an error reply made of the command's
  // name and the exception's own text.
  table.add("select_tab", [](CommandContext&, const CommandArguments&) -> CommandReply {
    throw std::runtime_error("broken");
  });
  BrowserFixture browser(std::move(table));
  EXPECT_EQ(browser.call("main", "select_tab"), error("The command select_tab failed: broken"));
}

}  // namespace
}  // namespace zelo::testing

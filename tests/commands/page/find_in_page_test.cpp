// find_in_page through the dispatcher on the in-memory shell: who may find,
// the script and the world it runs in, how the result text is read, and a
// page that never answers.

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "browser/tabs/scripts/tab_scripts.h"
#include "commands/page/find_in_page.h"
#include "tab_fixture.h"

namespace zelo::testing {
namespace {

// Raw JSON payloads go through the in-memory shell under a caller's name, and the reply is
// compared as text. The constructor spreads three tabs over two windows, tab-1 and tab-2 in main
// and tab-7 in browser-window-2, so a caller can name a tab of the other window. A responder set
// on the fake page decides what the find script evaluates to; without one the result stays
// pending, which the last case depends on. The page also records the scripts it was given, and the
// tests read them back.
struct FindInPageTest : TabFixture, ::testing::Test {
  FindInPageTest() {
    put_tab("tab-1", "main", "https://example.com/", true);
    put_tab("tab-2", "main", "https://example.org/");
    put_tab("tab-7", "browser-window-2", "https://example.net/", true);
  }

  shell::testing::PendingCall find(const std::string& caller, const std::string& payload) {
    return shell.invoke(caller, "find_in_page", payload);
  }
  // The answer of a call as text: the result, or "error: " and the message.
  std::string answer(const shell::testing::PendingCall& call) {
    const auto outcome = shell.wait(call);
    return outcome.ok ? outcome.body : "error: " + outcome.body;
  }
};

TEST_F(FindInPageTest, CallersTabsAndArgumentsThatAreRefused) {
  struct Case {
    std::string caller;
    std::string payload;
    std::string answer;
  };
  // The shared tail keeps the first three payloads valid apart from the tab, so ownership is the
  // one reason left to refuse them. A tab of another window and an id that exists nowhere get the
  // same words, which keeps a window from learning what the others hold.
  const std::string query = R"("query":"a","backwards":false)";
  const Case cases[] = {
      {"main", R"({"tabId":"tab-7",)" + query + "}", "error: That tab does not belong to this browser window"},
      {"main", R"({"tabId":"tab-99",)" + query + "}", "error: That tab does not belong to this browser window"},
      {"browser-window-2", R"({"tabId":"tab-1",)" + query + "}",
       "error: That tab does not belong to this browser window"},
      {"main", R"({"tabId":"tab-1","query":"a"})", "error: invalid args `backwards` for command `find_in_page`: command find_in_page missing required key backwards"},
      {"main", R"({"tabId":"tab-1","query":7,"backwards":false})",
       "error: invalid args `query` for command `find_in_page`: invalid type: integer `7`, expected a string"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller + " " + c.payload);
    EXPECT_EQ(answer(find(c.caller, c.payload)), c.answer);
  }
  // Only a browser window's UI may find; the capability table already keeps
  // pages away, and the body refuses them again.
  std::optional<Result<std::uint64_t>> refused;
  // A direct call skips the dispatcher, which would turn a page caller away before the body ran.
  // The check follows without pumping, so the refusal has to reach the callback before the
  // function returns.
  commands::find_in_page(shell, "page-tab-1", state, "tab-1", "a", false,
                         [&](Result<std::uint64_t> count) { refused = std::move(count); });
  ASSERT_TRUE(refused);
  EXPECT_EQ(refused->message(), "Find is only available to the trusted browser UI");

  page("tab-2")->close().ok();
  // The record of tab-2 is still listed after its webview closed, so ownership passes and the
  // failure comes from the missing webview.
  EXPECT_EQ(answer(find("main", R"({"tabId":"tab-2",)" + query + "}")),
            "error: Website view is unavailable");
  EXPECT_TRUE(page("tab-1")->evaluated_scripts().empty());
}

TEST_F(FindInPageTest, TheFindScriptRunsIsolatedWithTheQueryAndDirection) {
  page("tab-7")->set_script_responder([](const std::string&, shell::ScriptWorld) -> Result<std::string> {
    return std::string("4");
  });
  // The same text twice: here decoded, with two quotes, a backslash, a line break and a closing
  // script tag, and below as the JSON escapes that must decode to it.
  const std::string query = "say \"hi\"\\\n</script>";
  EXPECT_EQ(answer(find("browser-window-2",
                            R"({"tabId":"tab-7","query":"say \"hi\"\\\n</script>","backwards":true})")),
            "4");
  const auto scripts = page("tab-7")->evaluated_scripts();
  ASSERT_EQ(scripts.size(), 1u);
  EXPECT_EQ(scripts[0].source, browser::find_in_page_script(query, true));
  EXPECT_EQ(scripts[0].world, shell::ScriptWorld::kIsolated);
  EXPECT_TRUE(scripts[0].wants_result);
}

TEST_F(FindInPageTest, TheResultTextMustBeAWholeNonNegativeNumber) {
  struct Case {
    Result<std::string> script;
    std::string answer;
  };
  // The largest value that fits is 2^64 - 1, 18446744073709551615; one more is read as floating
  // point, hence 1.8446744073709552e19 in its message. 3.0 and 1e2 are whole in value but written
  // as floating point, so they are refused too. The column is where reading stopped: 20 after the
  // twenty digits of the overflowing number, 3 where a second value begins in 3 4.
  const Case cases[] = {
      {std::string("0"), "0"},
      {std::string(" 12\n"), "12"},
      {std::string("18446744073709551615"), "18446744073709551615"},
      {std::string("18446744073709551616"),
       "error: invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
      {std::string("3.0"), "error: invalid type: floating point `3.0`, expected u64 at line 1 column 3"},
      {std::string("1e2"), "error: invalid type: floating point `100.0`, expected u64 at line 1 column 3"},
      {std::string("-1"), "error: invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {std::string("null"), "error: invalid type: null, expected u64 at line 1 column 4"},
      {std::string("\"3\""), "error: invalid type: string \"3\", expected u64 at line 1 column 3"},
      {std::string("3 4"), "error: trailing characters at line 1 column 3"},
      {Error("TypeError: Argument 1 ('root') to Document.createTreeWalker must be an instance of Node"),
       "error: TypeError: Argument 1 ('root') to Document.createTreeWalker must be an instance of Node"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script ? c.script.value() : c.script.message());
    page("tab-1")->set_script_responder(
        [&](const std::string&, shell::ScriptWorld) -> Result<std::string> { return c.script; });
    EXPECT_EQ(answer(find("main", R"({"tabId":"tab-1","query":"a","backwards":false})")), c.answer);
  }
}

TEST_F(FindInPageTest, APageThatNeverAnswersHoldsNoThread) {
  // Far more silent finds than the run time has threads: none of them waits
  // on one, so a find in another tab and other commands still answer.
  std::vector<shell::testing::PendingCall> silent;
  for (int i = 0; i < 64; ++i) {
    silent.push_back(find("main", R"({"tabId":"tab-1","query":"a","backwards":false})"));
  }
  // Waits until all 64 scripts have reached the page, so that the calls that follow run while
  // every one of them is outstanding and not ahead of some.
  EXPECT_TRUE(shell.pump_until([&] { return page("tab-1")->pending_script_results() == 64; }));
  page("tab-2")->set_script_responder([](const std::string&, shell::ScriptWorld) -> Result<std::string> {
    return std::string("1");
  });
  EXPECT_EQ(answer(find("main", R"({"tabId":"tab-2","query":"a","backwards":false})")), "1");
  EXPECT_TRUE(shell.call("main", "get_browser_state").ok);
  for (const auto& call : silent) EXPECT_FALSE(call.answered());

  // When the page goes away, every waiting find learns it.
  page("tab-1")->close().ok();
  for (const auto& call : silent) {
    EXPECT_EQ(answer(call), "error: receiving on a closed channel");
  }
}

}  // namespace
}  // namespace zelo::testing

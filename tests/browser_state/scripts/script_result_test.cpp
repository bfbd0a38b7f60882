// The result channel of scripts on the in-memory shell: answers, script
// failures, webviews that go away, the UI's 3-second limit, and where the
// requester hears of it.

#include "browser_state/scripts/script_result.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <optional>
#include <thread>

#include "shell/testing/in_memory_shell.h"

namespace zelo::browser {
namespace {

// Supplies a window "main" and one page tab on a shell that moves only when a test pumps it. ask()
// sends a request, the test then answers, closes or ignores the webview, and wait_for_answer()
// pumps until the callback has run.
struct ScriptResultTest : ::testing::Test {
  ScriptResultTest() {
    (void)shell.create_window({.label = "main", .title = "Zelo"});
    shell::WebviewSettings page;
    page.label = "page-tab-1";
    page.url = "https://example.com/";
    (void)shell.window("main")->create_child_webview(page);
    tab = shell.webview_record("page-tab-1");
  }

  // Requests a result and records what the requester hears, and where.
  void ask(const std::shared_ptr<shell::Webview>& webview, ResultWait wait) {
    request_script_result(shell, webview, "1 + 1", shell::ScriptWorld::kIsolated, wait,
                          [this](Result<std::string> outcome) {
                            std::lock_guard lock(mutex);
                            heard = outcome ? outcome.value() : "error: " + outcome.message();
                            on_main_thread = shell.is_main_thread();
                            // Counted last, so a waiter that sees the count rise also finds the
                            // text and the thread flag filled in.
                            ++answers;
                          });
  }
  std::string wait_for_answer() {
    EXPECT_TRUE(shell.pump_until([this] { return answers.load() > 0; }));
    // Taken only after pumping has ended, since the callback needs the same mutex.
    std::lock_guard lock(mutex);
    return heard;
  }

  std::mutex mutex;
  std::string heard;
  // Starts as true so that a check for false passes only if the callback really ran on another
  // thread.
  bool on_main_thread = true;
  std::atomic<int> answers{0};
  // Last, so it goes first: requests still open hear of its end.
  shell::testing::InMemoryShell shell;
  std::shared_ptr<shell::testing::InMemoryWebview> tab;
};

TEST_F(ScriptResultTest, TheResultTextReachesTheRequesterOnAWorker) {
  ask(tab, ResultWait::kUntilAnswered);
  // The script reaches the webview only when the main loop runs, so there is nothing to answer
  // before this.
  shell.pump();
  ASSERT_EQ(tab->pending_script_results(), 1u);
  EXPECT_EQ(tab->evaluated_scripts().back().world, shell::ScriptWorld::kIsolated);
  tab->answer_next_script(std::string("\"two\""));
  EXPECT_EQ(wait_for_answer(), "\"two\"");
  EXPECT_FALSE(on_main_thread);
}

TEST_F(ScriptResultTest, AScriptThatThrowsGivesTheEnginesText) {
  ask(tab, ResultWait::kUntilAnswered);
  shell.pump();
  tab->answer_next_script(Error("ReferenceError: Can't find variable: x"));
  EXPECT_EQ(wait_for_answer(), "error: ReferenceError: Can't find variable: x");
}

// The same event is worded differently for the two kinds of wait, and both texts are pinned.
TEST_F(ScriptResultTest, AWebviewThatGoesAwayLeavesAClosedChannel) {
  struct Case {
    ResultWait wait;
    std::string heard;
  };
  const Case cases[] = {
      {ResultWait::kUntilAnswered, "error: receiving on a closed channel"},
      {ResultWait::kUiReply, "error: channel is empty and sending half is closed"},
  };
  int tab_number = 10;
  for (const Case& c : cases) {
    shell::WebviewSettings page;
    page.label = "page-tab-" + std::to_string(++tab_number);
    page.url = "https://example.com/";
    auto webview = shell.window("main")->create_child_webview(page).value();
    // Without the reset, the second round would return at once with the first round's text.
    answers = 0;
    ask(webview, c.wait);
    // Lets the request reach the webview first, so that closing it ends a script already pending.
    shell.pump();
    ASSERT_TRUE(webview->close().ok());
    EXPECT_EQ(wait_for_answer(), c.heard);
  }
}

TEST_F(ScriptResultTest, APageThatNeverAnswersHoldsNoThread) {
  for (int i = 0; i < 50; ++i) ask(tab, ResultWait::kUntilAnswered);
  shell.settle();
  EXPECT_EQ(tab->pending_script_results(), 50u);
  // Fifty open requests with no task running show that waiting for a page does not occupy a
  // worker.
  EXPECT_TRUE(shell.tasks().idle());
  EXPECT_EQ(answers.load(), 0);
}

TEST_F(ScriptResultTest, TheUiHasThreeSecondsAndALateReplyIsDropped) {
  auto ui = shell.webview_record("main");
  const auto asked = std::chrono::steady_clock::now();
  ask(ui, ResultWait::kUiReply);
  EXPECT_EQ(wait_for_answer(), "error: timed out waiting on channel");
  const auto waited = std::chrono::steady_clock::now() - asked;
  EXPECT_GE(waited, std::chrono::seconds(3));
  // The upper bound leaves two seconds of slack for a busy machine.
  EXPECT_LT(waited, std::chrono::seconds(5));
  // The requester has already heard of the timeout, so this reply must not call it a second time.
  ui->answer_next_script(std::string("[]"));
  shell.settle();
  EXPECT_EQ(answers.load(), 1);
}

TEST_F(ScriptResultTest, AnAnswerBeforeTheLimitWins) {
  auto ui = shell.webview_record("main");
  // The responder answers as soon as the script arrives, so no explicit answer is needed.
  ui->set_script_responder([](const std::string&, shell::ScriptWorld) { return std::string("\"[]\""); });
  ask(ui, ResultWait::kUiReply);
  EXPECT_EQ(wait_for_answer(), "\"[]\"");
}

}  // namespace
}  // namespace zelo::browser

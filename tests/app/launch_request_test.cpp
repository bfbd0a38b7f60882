/*
 * Checks how command-line arguments become a launch request and where that request ends up. The
 * grammar tests flatten a parse result into one string; the next layer checks that the raw text
 * turns into an https address or a search. The fixture then plays a second start against an
 * in-memory shell, whose handler passes the arguments to on_second_instance, and reads events and
 * focus after pump(). The last test runs set-up on a fresh state and reads which request it kept.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/launch_request.h"
#include "app/setup.h"
#include "browser_state/browser_state.h"
#include "shell/testing/in_memory_shell.h"
#include "test_files.h"

namespace zelo::app {
namespace {

struct ParseCase {
  std::vector<std::string> args;  // after the program path
  std::string outcome;            // "url|private", "none" or the error
};

// The outer result is tested before the optional inside it, so an error, a start without a request
// and a request each give a different text. An empty address still counts as a request: {""} gives
// "|normal", not "none".
std::string describe(const Result<std::optional<RawLaunchArgs>>& parsed) {
  if (!parsed) return parsed.message();
  if (!parsed.value()) return "none";
  return parsed.value()->url + (parsed.value()->is_private ? "|private" : "|normal");
}

TEST(LaunchArgs, Grammar) {
  // Arguments are judged from left to right and the first fault wins: in {"a", "b", "--bad"} the
  // second address ends the scan with the usage text, while in {"a", "--bad", "b"} the bad option
  // comes first. The flag may stand anywhere and be repeated, but its case must match.
  const ParseCase cases[] = {
      {{}, "none"},
      {{"example.com"}, "example.com|normal"},
      {{"--private", "example.com"}, "example.com|private"},
      {{"example.com", "--private"}, "example.com|private"},
      {{"--private", "example.com", "--private"}, "example.com|private"},
      {{"--private"}, "Usage: zelo [--private] <url>"},
      {{"a", "b"}, "Usage: zelo [--private] <url>"},
      {{"--Private", "a"}, "Unknown option: --Private"},
      {{"-p"}, "Unknown option: -p"},
      {{"-"}, "Unknown option: -"},
      {{"a", "b", "--bad"}, "Usage: zelo [--private] <url>"},
      {{"a", "--bad", "b"}, "Unknown option: --bad"},
      {{""}, "|normal"},
      {{"two words"}, "two words|normal"},
  };
  for (const ParseCase& c : cases) {
    EXPECT_EQ(describe(parse_launch_args(c.args)), c.outcome) << testing::PrintToString(c.args);
  }
}

TEST(LaunchArgs, ProcessArgumentsSkipTheProgramPath) {
  char program[] = "/usr/bin/zelo";
  char flag[] = "--private";
  char url[] = "shop.test";
  char* argv[] = {program, flag, url, nullptr};
  EXPECT_EQ(describe(parse_process_launch_args(3, argv)), "shop.test|private");
  // The count decides, not the terminating nullptr: with 1 the array holds just the program path,
  // so the flag and address behind it must not be read.
  EXPECT_EQ(describe(parse_process_launch_args(1, argv)), "none");
}

TEST(LaunchRequest, UrlIsNormalised) {
  std::vector<std::string> bare{"shop.test"};
  auto request = parse_forwarded_launch_request(bare);
  ASSERT_TRUE(request.ok());
  ASSERT_TRUE(request.value().has_value());
  EXPECT_EQ(request.value()->url, "https://shop.test/");
  EXPECT_FALSE(request.value()->is_private);

  std::vector<std::string> phrase{"--private", "red shoes"};
  // The space makes this a search, with "+" for the space in the query. Only the start of the URL
  // is compared, so parameters after the phrase don't matter here.
  request = parse_forwarded_launch_request(phrase);
  ASSERT_TRUE(request.ok());
  EXPECT_TRUE(request.value()->url.starts_with("https://www.google.com/search?q=red+shoes"));
  EXPECT_TRUE(request.value()->is_private);

  // The grammar accepts an empty argument, so this refusal has to come from the step that
  // normalises the text.
  std::vector<std::string> empty{""};
  EXPECT_EQ(parse_forwarded_launch_request(empty).message(), "Enter a web address or search term");
}

class SecondStartTest : public testing::Test {
 protected:
  SecondStartTest() {
    shell_.set_second_instance_handler([this](std::vector<std::string> args, std::string cwd) {
      on_second_instance(shell_, std::move(args), std::move(cwd));
    });
    EXPECT_TRUE(shell_.create_window({.label = "main", .title = "Zelo"}).ok());
    EXPECT_TRUE(shell_.create_window({.label = "browser-window-2", .title = "Zelo"}).ok());
    shell_.pump();
    // Creating windows may leave events behind; the tests count events, so each starts from an
    // empty list.
    shell_.clear_events();
  }

  shell::testing::InMemoryShell shell_;
};

TEST_F(SecondStartTest, RequestGoesToTheFocusedBrowserWindow) {
  shell_.focus_window("browser-window-2");
  shell_.start_second_instance({"--private", "shop.test"}, "/tmp");
  shell_.pump();
  auto events = shell_.events_named("browser://launch-request");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "browser-window-2");
  // The payload carries the normalised URL, not the "shop.test" that was typed.
  EXPECT_EQ(events[0].payload_json, R"({"url":"https://shop.test/","private":true})");
}

TEST_F(SecondStartTest, WithoutAFocusedBrowserWindowMainIsTheTarget) {
  shell_.focus_window(std::nullopt);
  shell_.start_second_instance({"shop.test"}, "/tmp");
  shell_.pump();
  auto events = shell_.events_named("browser://launch-request");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "main");
  EXPECT_TRUE(shell_.window("main")->is_focused());
}

TEST_F(SecondStartTest, AfterMainClosedAnotherOpenBrowserWindowIsTheTarget) {
  ASSERT_TRUE(shell_.window("main")->close().ok());
  shell_.focus_window(std::nullopt);
  shell_.start_second_instance({"shop.test"}, "/tmp");
  shell_.pump();
  auto events = shell_.events_named("browser://launch-request");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].target, "browser-window-2");
  EXPECT_EQ(events[0].payload_json, R"({"url":"https://shop.test/","private":false})");
  EXPECT_TRUE(shell_.window("browser-window-2")->is_focused());

  // With no browser window left there is nowhere to go.
  ASSERT_TRUE(shell_.window("browser-window-2")->close().ok());
  // The check below looks at the whole event list, so the launch request sent above has to go
  // first.
  shell_.clear_events();
  shell_.start_second_instance({"shop.test"}, "/tmp");
  shell_.pump();
  EXPECT_TRUE(shell_.events().empty());
}

TEST_F(SecondStartTest, BareOrMalformedStartsSendNothing) {
  shell_.focus_window(std::nullopt);
  // A start without arguments still brings the main window to the front, though it has no request
  // to send.
  shell_.start_second_instance({}, "/tmp");
  shell_.pump();
  EXPECT_TRUE(shell_.window("main")->is_focused());
  EXPECT_TRUE(shell_.events_named("browser://launch-request").empty());

  shell_.focus_window("browser-window-2");
  // Capturing has to begin before the start, since the message is written while the second start
  // is handled.
  testing::internal::CaptureStderr();
  shell_.start_second_instance({"--bad", "shop.test"}, "/tmp");
  shell_.pump();
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Could not handle zelo arguments: Unknown option: --bad\n");
  EXPECT_TRUE(shell_.events_named("browser://launch-request").empty());
  EXPECT_TRUE(shell_.window("browser-window-2")->is_focused());
}

// What set-up keeps of the first start's launch request, from a start with
// the window "main" and a data folder of its own.
std::optional<records::LaunchRequest> kept_launch_request(LaunchOutcome launch) {
  // Declared first and so destroyed last: the folder object outlives the shell and the state that
  // use it.
  testing_support::TempDir data("zelo-setup-hook");
  shell::testing::InMemoryShell shell;
  shell.set_app_data_directory(data.path());
  EXPECT_TRUE(shell.create_window({.label = "main", .title = "Zelo"}).ok());
  shell.pump();
  browser::BrowserState state = browser::BrowserState::create();
  EXPECT_TRUE(setup_application(shell, state, std::move(launch)).ok());
  shell.settle();
  // One star opens the lock's result, the other the guard. The value is copied out before the
  // temporary guard is released.
  return **state.launch_request->lock();
}

TEST(SetupHook, KeepsTheFirstStartsRequestAndDropsAMalformedOne) {
  unsetenv("ZELO_DATABASE_PATH");
  // A malformed first start isn't fatal: set-up still succeeds, and the request is simply left
  // empty.
  EXPECT_FALSE(kept_launch_request(Error("Unknown option: -p")).has_value());

  records::LaunchRequest request{"https://shop.test/", true};
  EXPECT_EQ(kept_launch_request(std::optional(request)), request);
}

}  // namespace
}  // namespace zelo::app

// get_page_security_info on the in-memory shell: the caller and tab rules,
// the isolated probe, the engine's TLS state and what the page answers.

#include <gtest/gtest.h>

#include "commands/security/page_security_info.h"
#include "page_fixture.h"
#include "records/page_payloads_json.h"

namespace zelo::commands {
namespace {

using records::PageSecurityInfo;
using testing::Answer;

// Runs the command through its callback and flattens the outcome to one string, so a record and a
// refusal can be compared in the same way. A failure carries the prefix "error: ", which a JSON
// record never starts with.
struct SecurityInfoTest : ::testing::Test {
  Result<PageSecurityInfo> ask(const std::string& caller, const std::string& tab_id) {
    Answer<Result<PageSecurityInfo>> answer;
    get_page_security_info(page.shell, caller, page.state, tab_id, answer.callback());
    return page.await(answer);
  }
  std::string text(const Result<PageSecurityInfo>& info) {
    return info ? records::write_page_security_info_json(*info) : "error: " + info.message();
  }

  testing::PageFixture page;
};

// The first two rows name tab-1, which "main" may ask about in the tests below, so their refusal
// comes from the caller label and not from the tab.
TEST_F(SecurityInfoTest, CallersAndTabsThatAreRefused) {
  struct Case {
    std::string caller;
    std::string tab_id;
    std::string answer;
  };
  const Case cases[] = {
      {"page-tab-1", "tab-1", "error: Security information is only available to the trusted browser UI"},
      {"address-suggestions-main", "tab-1", "error: Security information is only available to the trusted browser UI"},
      {"main", "tab-7", "error: That tab does not belong to this browser window"},
      {"main", "tab-99", "error: That tab does not belong to this browser window"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.caller + " " + c.tab_id);
    EXPECT_EQ(text(ask(c.caller, c.tab_id)), c.answer);
  }
  // Only the webview goes away here. The answer differs from the ownership refusal above, so a tab
  // whose view is closed still counts as one of the window's tabs.
  page.webview("tab-2")->close().ok();
  EXPECT_EQ(text(ask("main", "tab-2")), "error: Website view is unavailable");
}

TEST_F(SecurityInfoTest, TheProbeRunsIsolatedAndHttpsNeedsTheEnginesTrust) {
  // The probe's answer is JSON text inside a JSON string, so it has to be decoded twice: first to
  // a string, then to the record.
  const std::string probe_answer =
      R"("{\"origin\":\"https://example.com\",\"secureHttps\":true,\"location\":\"prompt\",)"
      R"(\"camera\":\"unknown\",\"microphone\":\"denied\",\"playingAudio\":true}")";
  auto tab = page.webview("tab-1");
  tab->set_script_responder([&](const std::string& source, shell::ScriptWorld world) -> Result<std::string> {
    EXPECT_EQ(source, security_info_script());
    EXPECT_EQ(world, shell::ScriptWorld::kIsolated);
    return probe_answer;
  });
  struct Case {
    shell::TlsState tls;
    bool secure;
  };
  // The page claims secureHttps true in all three rounds. The claim survives only when the engine
  // reports kTrusted; the other fields come through unchanged whatever the TLS state.
  for (const Case& c : {Case{shell::TlsState::kTrusted, true}, Case{shell::TlsState::kUntrusted, false},
                        Case{shell::TlsState::kNone, false}}) {
    tab->set_tls_state(c.tls);
    EXPECT_EQ(text(ask("main", "tab-1")),
              std::string(R"({"origin":"https://example.com","secureHttps":)") + (c.secure ? "true" : "false") +
                  R"(,"location":"prompt","camera":"unknown","microphone":"denied","playingAudio":true})");
  }
}

TEST_F(SecurityInfoTest, AnswersThatAreNoSecurityRecord) {
  struct Case {
    Result<std::string> script;
    std::string answer;
  };
  // The rows fail at different depths. A bare object or null is not the outer string, and trailing
  // text breaks the outer parse. The third row passes the outer parse, and its column 17 is the
  // length of the inner text {"origin":"null"}. A script error is passed on word for word.
  const Case cases[] = {
      {std::string(R"({"origin":"x"})"), "error: invalid type: map, expected a string at line 1 column 0"},
      {std::string("null"), "error: invalid type: null, expected a string at line 1 column 4"},
      {std::string(R"("{\"origin\":\"null\"}")"), "error: missing field `secureHttps` at line 1 column 17"},
      {std::string(R"("x" 1)"), "error: trailing characters at line 1 column 5"},
      {Error("TypeError: undefined is not a function"), "error: TypeError: undefined is not a function"},
  };
  auto tab = page.webview("tab-1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    tab->set_script_responder([&](const std::string&, shell::ScriptWorld) { return c.script; });
    EXPECT_EQ(text(ask("main", "tab-1")), c.answer);
  }
}

TEST_F(SecurityInfoTest, ATabThatClosesBeforeAnsweringLeavesAClosedChannel) {
  Answer<Result<PageSecurityInfo>> answer;
  get_page_security_info(page.shell, "main", page.state, "tab-1", answer.callback());
  // No responder is set, so the request is still open after the pump. Closing the webview has to
  // finish it with an error, or the caller would be left without an answer.
  page.shell.pump();
  EXPECT_FALSE(answer.ready());
  ASSERT_TRUE(page.webview("tab-1")->close().ok());
  EXPECT_EQ(text(page.await(answer)), "error: receiving on a closed channel");
}

}  // namespace
}  // namespace zelo::commands

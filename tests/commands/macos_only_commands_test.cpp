#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "commands/downloads/downloads_commands.h"
#include "commands/page/page_commands.h"
#include "commands/security/security_commands.h"

namespace zelo::testing {
namespace {

TEST(MacOsOnlyCommands, CheckCallerAndArgumentsThenAnswerTheirSentence) {
  BrowserFixture browser;
  const std::string anchor = R"("anchor":{"x":1,"y":2,"width":30,"height":20})";
  const std::string info =
      R"("info":{"origin":"https://a.test","secureHttps":true,"location":"prompt","camera":"prompt",)"
      R"("microphone":"prompt","playingAudio":false})";
  EXPECT_EQ(browser.call("main", "control_downloads_popover", R"({"action":"toggle",)" + anchor + "}"),
            error("Native downloads popovers are available on macOS only"));
  EXPECT_EQ(browser.call("main", "control_downloads_popover", R"({"action":"open",)" + anchor + "}"),
            error("Invalid downloads popover request"));
  EXPECT_EQ(browser.call("main", "control_downloads_popover",
                         R"({"action":"show","anchor":[1,2,30,0]})"),
            error("Invalid downloads popover request"));
  EXPECT_FALSE(browser.call("main", "control_downloads_popover", R"({"action":"show"})").ok);
  EXPECT_EQ(browser.call("main", "toggle_page_security_popover",
                         R"({"anchor":{"x":1,"y":2,"width":0,"height":20},)" + info + "}"),
            error("Native security popovers are currently available on macOS only"));
  EXPECT_EQ(browser.call("main", "update_page_security_popover", "{" + anchor + "," + info + "}"),
            error("Native security popovers are currently available on macOS only"));
  EXPECT_EQ(commands::page_security_popover("page-tab-1").message,
            "Security popovers are only available to the trusted browser UI");
  EXPECT_EQ(commands::control_downloads_popover("page-tab-1", "show", {1, 2, 3, 4}).message,
            "Downloads are only available to the trusted browser UI");
  EXPECT_EQ(commands::save_full_page_screenshot().message,
            "Full-page screenshots are currently available on macOS only");
}

}  // namespace
}  // namespace zelo::testing

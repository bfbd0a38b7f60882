#include <gtest/gtest.h>

#include "browser_fixture.h"
#include "commands/navigation/take_launch_request.h"
#include "poison.h"

namespace zelo::testing {
namespace {

using testing_support::poison;

TEST(TakeLaunchRequest, AnswersTheRequestOnceThenNull) {
  BrowserFixture browser;
  EXPECT_EQ(browser.call("main", "take_launch_request"), ok("null"));
  **browser.state.launch_request->lock() = records::LaunchRequest{"https://a.test/", true};
  EXPECT_EQ(browser.call("page-tab-1", "take_launch_request"), error("Command take_launch_request not allowed by ACL"));
  EXPECT_EQ(browser.call("main", "take_launch_request"), ok(R"({"url":"https://a.test/","private":true})"));
  EXPECT_EQ(browser.call("main", "take_launch_request"), ok("null"));
  poison(browser.state.launch_request);
  EXPECT_EQ(browser.call("main", "take_launch_request"), error("Launch request is unavailable"));
}

TEST(TakeLaunchRequest, OnlyTheTrustedUiMayTakeIt) {
  BrowserFixture browser;
  **browser.state.launch_request->lock() = records::LaunchRequest{"https://a.test/", false};
  auto refused = commands::take_launch_request("page-tab-1", browser.state);
  EXPECT_EQ(refused.message(), "Launch arguments are only available to the trusted browser UI");
  EXPECT_TRUE((*browser.state.launch_request->lock())->has_value());
}

}  // namespace
}  // namespace zelo::testing

#include <gtest/gtest.h>

#include "browser_fixture.h"

namespace zelo::testing {
namespace {

TEST(ShellFunctions, SetTheCallingWindowsTitle) {
  BrowserFixture browser;
  EXPECT_EQ(browser.call("main", "shell:window|set_title", R"({"title":"Example - Zelo"})"), ok("null"));
  EXPECT_EQ(browser.shell.window("main")->title(), "Example - Zelo");
  EXPECT_EQ(browser.call("main", "shell:window|set_title", "{}"),
            error("invalid args `title` for command `shell:window|set_title`: command "
                  "shell:window|set_title missing required key title"));
  EXPECT_EQ(browser.call("page-tab-1", "shell:window|set_title", R"({"title":"x"})"),
            error("Command shell:window|set_title not allowed by ACL"));
}

TEST(ShellFunctions, FileDialogsAnswerWhenTheUserChooses) {
  BrowserFixture browser;
  auto import = browser.shell.invoke(
      "main", "shell:dialog|open",
      R"({"multiple":false,"directory":false,"filters":[{"name":"Netscape Bookmarks","extensions":["html","htm"]}]})");
  ASSERT_EQ(browser.shell.pending_dialogs(), 1u);
  const auto& request = browser.shell.next_dialog();
  EXPECT_EQ(request.kind, shell::testing::DialogRequest::Kind::kOpen);
  EXPECT_EQ(request.window_label, "main");
  ASSERT_EQ(request.options.filters.size(), 1u);
  EXPECT_EQ(request.options.filters[0].extensions, (std::vector<std::string>{"html", "htm"}));
  EXPECT_FALSE(import.answered());
  browser.shell.answer_next_dialog(std::vector<std::string>{"/home/u/bookmarks \"1\".html"});
  EXPECT_EQ(browser.shell.wait(import), ok(R"("/home/u/bookmarks \"1\".html")"));

  auto export_call = browser.shell.invoke("main", "shell:dialog|save", R"({"defaultPath":"bookmarks.html"})");
  EXPECT_EQ(browser.shell.next_dialog().options.default_path, "bookmarks.html");
  browser.shell.answer_next_dialog(std::nullopt);
  EXPECT_EQ(browser.shell.wait(export_call), ok("null"));

  auto several = browser.shell.invoke("main", "shell:dialog|open", R"({"multiple":true})");
  browser.shell.answer_next_dialog(std::vector<std::string>{"/a", "/b"});
  EXPECT_EQ(browser.shell.wait(several), ok(R"(["/a","/b"])"));

  EXPECT_FALSE(browser.call("main", "shell:dialog|open", R"({"filters":[{"name":1}]})").ok);
  EXPECT_EQ(browser.shell.pending_dialogs(), 0u);
}

TEST(ShellFunctions, PopupMenuAnswersTheChosenItem) {
  BrowserFixture browser;
  auto menu = browser.shell.invoke(
      "main", "shell:menu|popup",
      R"({"items":[{"id":"close","label":"Close Tab"},{"id":"","label":""},{"id":"pin","label":"Pin","enabled":false}],"x":10,"y":20.5})");
  auto window = browser.shell.window_record("main");
  ASSERT_EQ(window->pending_popups(), 1u);
  EXPECT_EQ(window->next_popup().items.size(), 3u);
  EXPECT_FALSE(window->next_popup().items[2].enabled);
  EXPECT_EQ(window->next_popup().y, 20.5);
  window->answer_next_popup("close");
  EXPECT_EQ(browser.shell.wait(menu), ok(R"("close")"));

  auto dismissed = browser.shell.invoke("main", "shell:menu|popup", R"({"items":[],"x":0,"y":0})");
  window->answer_next_popup(std::nullopt);
  EXPECT_EQ(browser.shell.wait(dismissed), ok("null"));
  EXPECT_FALSE(browser.call("main", "shell:menu|popup", R"({"items":[{"label":"x"}],"x":0,"y":0})").ok);
}

}  // namespace
}  // namespace zelo::testing

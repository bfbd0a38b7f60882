// Creating tab webviews: label, page, engine attributes, the six scripts in
// their order, first bounds, and what a failed creation leaves behind.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "browser/tabs/scripts/tab_scripts.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "tabs_browser.h"

namespace zelo::testing {
namespace {

using browser::create_tab_webview;

TEST(TabWebview, CarriesTheTabsLabelPageAttributesAndScriptsInOrder) {
  TabsBrowser browser;
  // The setting has to be stored before the creation, because the flag script's text is written
  // from it at that moment and is expected below to say true.
  browser.state.custom_context_menu_enabled->store(true);
  ASSERT_TRUE(create_tab_webview(browser.shell, browser.state, "tab-7", "https://a.test/x",
                                 {100, 50, 640, 480}, true, "main", true)
                  .ok());
  // The webview's label is the tab id behind the prefix "page-", so "tab-7" is found as
  // "page-tab-7".
  auto page = browser.shell.webview_record("page-tab-7");
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->window_label(), "main");
  EXPECT_TRUE(page->is_private());
  EXPECT_TRUE(page->has_focus());
  EXPECT_EQ(page->url(), "https://a.test/x");
  EXPECT_EQ(page->bounds(), (shell::LogicalRect{100, 50, 640, 480}));
  EXPECT_EQ(page->zoom(), 1.0);

  // The flag assignment stands directly ahead of the context menu script, so the global already
  // has its value when that script starts. Moving a script in the creation code means moving it
  // here too.
  const std::vector<std::string> expected = {
      std::string(browser::error_capture_script()),
      std::string(browser::focus_hook_script()),
      "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = true;",
      std::string(browser::context_menu_script()),
      std::string(browser::link_hook_script()),
      std::string(browser::url_sync_script()),
  };
  const auto& scripts = page->document_start_scripts();
  // This has to stop the test on a mismatch, since the loop below uses one index for both lists
  // and would read past the end of the shorter one.
  ASSERT_EQ(scripts.size(), expected.size());
  for (std::size_t i = 0; i < scripts.size(); ++i) {
    EXPECT_EQ(scripts[i].source, expected[i]) << i;
    // The flag is a plain global on window. Scripts in an isolated world have their own globals,
    // so a script moved to one would not find it.
    EXPECT_EQ(scripts[i].world, shell::ScriptWorld::kPage) << i;
    EXPECT_TRUE(scripts[i].main_frame_only) << i;
  }
  const auto& hooks = page->hooks();
  // This proves that the five hooks are set, not what they do. The next test drives the download
  // hook.
  EXPECT_TRUE(hooks.navigation && hooks.page_load && hooks.title_changed && hooks.new_window && hooks.download);
}

// Two browser windows exist here, main and browser-window-3, and the tab lives in the second. The
// download is reported twice, at its request and at its end.
TEST(TabWebview, ADownloadItsPageStartsIsRecordedAndEveryBrowserWindowHears) {
  TabsBrowser browser;
  browser.shell.set_download_directory(browser.folder / "Downloads");
  ASSERT_TRUE(browser.shell.create_window({.label = "browser-window-3", .title = "Zelo", .focus = false}).ok());
  const std::string id = browser.add_tab("https://a.test/", true, "browser-window-3");
  // Drops what opening the window and adding the tab may have logged, so the log compared below
  // holds just the download's events.
  browser.shell.clear_events();

  // The request is a named variable because delivering it fills in its destination: the last part
  // of the URL's path, report.pdf, inside the download directory.
  shell::DownloadEvent request{shell::DownloadEvent::Kind::kRequested, 11, "https://a.test/files/report.pdf"};
  ASSERT_TRUE(browser.page(id)->deliver_download(request));
  EXPECT_EQ(request.destination, (browser.folder / "Downloads" / "report.pdf").string());
  // The end repeats the engine's id 11 from the request, which ties the two events to one
  // download.
  shell::DownloadEvent end{.kind = shell::DownloadEvent::Kind::kFinished,
                           .id = 11,
                           .url = "https://a.test/files/report.pdf",
                           .success = true};
  EXPECT_TRUE(browser.page(id)->deliver_download(end));

  auto downloads = browser.state.downloads->lock();
  // One record after two events: the end updated the record that the request had added. Its id,
  // download-1, is the browser's own and not the engine's 11.
  ASSERT_EQ((*downloads)->size(), 1u);
  EXPECT_EQ((*downloads)->front().id, "download-1");
  EXPECT_EQ((*downloads)->front().status, records::DownloadStatus::completed);
  // Two changes heard by two windows give four entries, and the comparison fixes their order as
  // well.
  EXPECT_EQ(browser.event_log(), (std::vector<std::string>{"browser://downloads-changed -> browser-window-3",
                                                           "browser://downloads-changed -> main",
                                                           "browser://downloads-changed -> browser-window-3",
                                                           "browser://downloads-changed -> main"}));
}

// Nothing is stored in the setting here, so a fresh state must count as off.
TEST(TabWebview, TheFlagScriptCarriesTheSettingAtCreation) {
  TabsBrowser browser;
  ASSERT_TRUE(create_tab_webview(browser.shell, browser.state, "tab-1", "about:blank", {}, false,
                                 "main", false)
                  .ok());
  auto page = browser.shell.webview_record("page-tab-1");
  // Index 2 is the flag script's place, after error capture and the focus hook.
  EXPECT_EQ(page->document_start_scripts()[2].source,
            "window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__ = false;");
  EXPECT_FALSE(page->is_private());
  EXPECT_FALSE(page->has_focus());
}

// Width 0.5 and height NaN both become 1, while the position passes unchanged, even when negative.
// NaN needs care in the clamp: a test such as "size < 1" is false for it and would let it through.
TEST(TabWebview, SizesBelowOneOrNotANumberBecomeOne) {
  TabsBrowser browser;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  ASSERT_TRUE(create_tab_webview(browser.shell, browser.state, "tab-1", "about:blank",
                                 {-30, 12.5, 0.5, nan}, false, "main", true)
                  .ok());
  EXPECT_EQ(browser.page("tab-1")->bounds(), (shell::LogicalRect{-30, 12.5, 1, 1}));
}

// Three causes are tried in turn: an unknown window, a label already in use and a poisoned state
// member. Each must return its own message.
TEST(TabWebview, AFailedCreationLeavesNoWebview) {
  TabsBrowser browser;
  EXPECT_EQ(create_tab_webview(browser.shell, browser.state, "tab-1", "about:blank", {}, false,
                               "browser-window-404", true)
                .message(),
            "Browser window is unavailable");
  // The label must still be free, because the creation right below uses the same tab id and has to
  // succeed.
  EXPECT_EQ(browser.shell.webview("page-tab-1"), nullptr);

  ASSERT_TRUE(create_tab_webview(browser.shell, browser.state, "tab-1", "about:blank", {}, false,
                                 "main", true)
                  .ok());
  EXPECT_EQ(create_tab_webview(browser.shell, browser.state, "tab-1", "about:blank", {}, false,
                               "main", true)
                .message(),
            "A webview labelled page-tab-1 already exists");
  // The one child is the webview from the successful creation. The refused duplicate neither
  // replaced it nor added a second one.
  EXPECT_EQ(browser.shell.window("main")->child_webviews().size(), 1u);

  // The tab id changes to tab-2 for this case, as tab-1 would already fail for its label in use.
  poison(browser.state.filter_settings);
  EXPECT_EQ(create_tab_webview(browser.shell, browser.state, "tab-2", "about:blank", {}, false,
                               "main", true)
                .message(),
            "Filter settings are unavailable");
  EXPECT_EQ(browser.shell.webview("page-tab-2"), nullptr);
}

// The query ends up inside JavaScript source, so its quote, backslash and line break must come out
// escaped, or they would end or break the literal. The raw strings below hold the expected call as
// it stands in the script, with the flag as its second argument.
TEST(FindScript, WritesTheQueryAsAStringLiteral) {
  const std::string script = browser::find_in_page_script("a\"b\\c\nd</script>", true);
  EXPECT_TRUE(script.starts_with("// ")) << script.substr(0, 40);
  EXPECT_TRUE(script.ends_with(R"(("a\"b\\c\nd</script>", true);)")) << script;
  EXPECT_TRUE(browser::find_in_page_script("x", false).ends_with(R"(("x", false);)"));
}

}  // namespace
}  // namespace zelo::testing

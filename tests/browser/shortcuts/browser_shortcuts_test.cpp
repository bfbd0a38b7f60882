#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "browser/shortcuts/browser_shortcuts.h"
#include "browser_state/tabs/list/tab_records.h"
#include "shell/testing/in_memory_shell.h"

namespace zelo::browser {
namespace {

using shell::KeyPress;
using shell::testing::EmittedEvent;

constexpr std::uint32_t kKeyT = 0x54;

class BrowserShortcutsTest : public testing::Test {
 protected:
  BrowserShortcutsTest() {
    EXPECT_TRUE(shell_.create_window({.label = "browser-window-4", .title = "Zelo"}).ok());
    shell::WebviewSettings page;
    page.label = "page-tab-1";
    page.url = "https://example.com/";
    EXPECT_TRUE(shell_.window("browser-window-4")->create_child_webview(page).ok());
    EXPECT_TRUE(install_browser_shortcuts(shell_, state_, "page-tab-1", "browser-window-4").ok());
    shell_.pump();
    shell_.clear_events();
  }

  // Presses the key in the tab; true when the page gets it.
  bool press(KeyPress key) {
    const bool page_gets_it = shell_.webview_record("page-tab-1")->deliver_key(key);
    shell_.settle();
    return page_gets_it;
  }

  bool ui_has_focus() { return shell_.webview_record("browser-window-4")->has_focus(); }

  shell::testing::InMemoryShell shell_;
  BrowserState state_ = BrowserState::create();
};

TEST_F(BrowserShortcutsTest, CtrlTReachesTheUiWithTheFocusAndNeverThePage) {
  EXPECT_FALSE(press({kKeyT, true, false, false}));
  EXPECT_EQ(shell_.events(),
            (std::vector<EmittedEvent>{{"browser-window-4", "browser://shortcut", R"("new-tab")"}}));
  EXPECT_TRUE(ui_has_focus());
}

TEST_F(BrowserShortcutsTest, KeysThatAreNoShortcutStayWithThePage) {
  for (KeyPress key : {KeyPress{kKeyT, false, false, false}, KeyPress{kKeyT, true, false, true},
                       KeyPress{0x57, true, true, false}, KeyPress{0x41, true, false, false}}) {
    EXPECT_TRUE(press(key));
  }
  EXPECT_EQ(shell_.events(), std::vector<EmittedEvent>{});
  EXPECT_FALSE(ui_has_focus());
}

TEST_F(BrowserShortcutsTest, SettingsOpenThroughTheirOwnEventAndCloseTabKeepsTheFocus) {
  EXPECT_FALSE(press({0xBC, true, false, false}));
  EXPECT_EQ(shell_.events(),
            (std::vector<EmittedEvent>{{"browser-window-4", "browser://open-settings", "null"}}));
  EXPECT_TRUE(ui_has_focus());

  ASSERT_TRUE(shell_.webview("page-tab-1")->focus().ok());
  shell_.clear_events();
  EXPECT_FALSE(press({0x57, true, false, false}));
  EXPECT_EQ(shell_.events(),
            (std::vector<EmittedEvent>{{"browser-window-4", "browser://shortcut", R"("close-tab")"}}));
  EXPECT_FALSE(ui_has_focus());
}

TEST_F(BrowserShortcutsTest, EveryRepeatedPressIsAnotherAction) {
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(press({0x09, true, false, false}));
  EXPECT_EQ(shell_.events_named("browser://shortcut").size(), 3u);
}

TEST_F(BrowserShortcutsTest, ZoomKeysZoomTheWindowsActiveTab) {
  // The key is pressed in tab-1 while tab-2 is the window's active tab (a
  // split pane, say): the active tab zooms.
  shell::WebviewSettings page;
  page.label = "page-tab-2";
  page.url = "https://example.com/2";
  ASSERT_TRUE(shell_.window("browser-window-4")->create_child_webview(page).ok());
  (*state_.tabs->lock())->push_back(new_window_tab("tab-1", "https://example.com/", false, false, "browser-window-4"));
  (*state_.tabs->lock())->push_back(new_window_tab("tab-2", "https://example.com/2", true, false, "browser-window-4"));
  EXPECT_FALSE(press({0xBB, true, true, false}));  // Ctrl++
  EXPECT_FALSE(press({0x6B, true, false, false}));  // Ctrl+keypad +
  EXPECT_DOUBLE_EQ(shell_.webview("page-tab-2")->zoom(), 1.2);
  EXPECT_DOUBLE_EQ(shell_.webview("page-tab-1")->zoom(), 1.0);
  EXPECT_FALSE(press({0x30, true, false, false}));  // Ctrl+0
  EXPECT_DOUBLE_EQ(shell_.webview("page-tab-2")->zoom(), 1.0);
  EXPECT_TRUE(press({0x30, true, true, false}));    // Ctrl+Shift+0 is the page's
  EXPECT_EQ(shell_.events(), std::vector<EmittedEvent>{});
}

TEST_F(BrowserShortcutsTest, InstallingOnAMissingWebviewFails) {
  EXPECT_EQ(install_browser_shortcuts(shell_, state_, "page-tab-9", "browser-window-4").message(),
            "Website view is unavailable");
}

}  // namespace
}  // namespace zelo::browser

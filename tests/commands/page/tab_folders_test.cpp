// Tab folders for pages: the folder list asked of the window's UI (its
// replies played by the test), and links opened into a folder.

#include "commands/page/tab_folders.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "guarded_pages.h"
#include "page_fixture.h"

namespace zelo::testing {
namespace {

// The UI's reply: the completion value of the folder script, as JSON.
const std::string kTwoFolders = R"("[{\"id\":\"f-a\",\"title\":\"Reading\"},{\"id\":\"f-b\",\"title\":\"Folder\"}]")";
// The same two folders with one layer of JSON quoting removed: kTwoFolders is a JSON string whose
// content is this array. A test that feeds in the first and gets back the second shows that the
// inner text was unpacked.
const std::string kTwoFoldersJson = R"([{"id":"f-a","title":"Reading"},{"id":"f-b","title":"Folder"}])";

// Guarded pages whose main window already has a UI reply, two folders unless a test passes
// another. Only "main" is given a responder here, so a test that works in another window has to
// install its own.
struct FolderPages : GuardedPages {
  explicit FolderPages(Result<std::string> reply = std::string(kTwoFolders)) { answer_with(std::move(reply)); }

  // The responder ignores the script's source and gives the same reply each time, so a wrong
  // script would still get a good answer. Tests that care which script ran must look at
  // evaluated_scripts().
  void answer_with(Result<std::string> reply) {
    shell.webview_record("main")->set_script_responder(
        [reply](const std::string&, shell::ScriptWorld) { return reply; });
  }

  // The url and folder are spliced into the JSON without escaping, so arguments must not contain
  // quotes or backslashes. An empty url still makes a valid request.
  shell::testing::CallOutcome open_in_folder(const std::string& folder, const std::string& url = "https://d.test/",
                                             const std::string& tab = "tab-1") {
    return page_call(tab, "open_link_in_tab_folder",
                     R"({"url":")" + url + R"(","folderId":")" + folder + R"("})");
  }
};

TEST(GetTabFolders, TheListTheWindowsUiGives) {
  struct Case {
    const char* name;
    Result<std::string> reply;
    shell::testing::CallOutcome answer;
  };
  // A list is accepted either as a JSON string holding the array or as the array itself, and both
  // give the same answer. The text of a script error reaches the page unchanged.
  const Case cases[] = {
      {"the list as text", kTwoFolders, ok(kTwoFoldersJson)},
      {"the list itself", kTwoFoldersJson, ok(kTwoFoldersJson)},
      {"no folders", std::string(R"("[]")"), ok("[]")},
      {"a script that threw", Error("SyntaxError: JSON Parse error: Unexpected identifier"),
       error("SyntaxError: JSON Parse error: Unexpected identifier")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FolderPages pages(c.reply);
    pages.press();
    EXPECT_EQ(pages.page_call("tab-1", "get_tab_folders"), c.answer);
    const auto scripts = pages.shell.webview_record("main")->evaluated_scripts();
    // Stops here on any other count, because the lines below index scripts[0].
    ASSERT_EQ(scripts.size(), 1u);
    EXPECT_EQ(scripts[0].source, commands::tab_folder_script("main"));
    EXPECT_TRUE(scripts[0].wants_result);
  }
}

TEST(GetTabFolders, AReplyThatIsNoFolderListFails) {
  // In turn: an id that is a number, an object in place of the list, text that is cut-off JSON, a
  // bare number, and an entry that is an array instead of an object.
  for (const char* reply : {R"("[{\"id\":7,\"title\":\"A\"}]")", R"("{}")", R"("[")", "12", R"("[[\"a\"]]")"}) {
    SCOPED_TRACE(reply);
    FolderPages pages{std::string(reply)};
    pages.press();
    const auto outcome = pages.page_call("tab-1", "get_tab_folders");
    // Only a failure with some message is required, so the wording for malformed lists can change
    // without breaking this test.
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.body.empty());
  }
}

TEST(GetTabFolders, PassesTheGuardAsAQuery) {
  FolderPages pages;
  // Nothing has been pressed yet, so both calls lack input. The one from tab-2 is still refused
  // for being off screen, which shows that this reason is reported ahead of the missing input.
  EXPECT_EQ(pages.page_call("tab-1", "get_tab_folders"), error("This action needs a click or key press on the page"));
  EXPECT_EQ(pages.page_call("tab-2", "get_tab_folders"),
            error("This action is only available from a tab that is on screen"));
  // Both refusals came before the UI was asked anything.
  EXPECT_TRUE(pages.shell.webview_record("main")->evaluated_scripts().empty());
  pages.press();
  EXPECT_EQ(pages.page_call("tab-1", "get_tab_folders"), ok(kTwoFoldersJson));
  // The query left the input for an open.
  EXPECT_EQ(pages.open_in_folder("f-a"), ok("null"));
  // Which the open used up: the new tab, now on screen, has no input left.
  EXPECT_EQ(pages.open_in_folder("f-a", "https://d.test/", "tab-11"),
            error("This action needs a click or key press on the page"));
}

TEST(OpenLinkInTabFolder, OpensTheTabAndAsksTheUiToFileIt) {
  for (const bool source_private : {false, true}) {
    SCOPED_TRACE(source_private ? "from a private tab" : "from a tab");
    FolderPages pages;
    pages.change_tab("tab-1", [&](auto& tab) { tab.is_private = source_private; });
    // Gives the window a split first, so that the later check for no "main" entry in tab_splits
    // shows that opening the link ended it.
    pages.split("tab-1", "tab-2");
    pages.press();
    EXPECT_EQ(pages.open_in_folder("f-b", "d.test/page"), ok("null"));
    const auto opened = pages.tab("tab-11");
    EXPECT_EQ(opened.window_label, "main");
    EXPECT_EQ(opened.url, "https://d.test/page");
    EXPECT_TRUE(opened.active);
    EXPECT_EQ(opened.is_private, source_private);
    EXPECT_FALSE(pages.tab("tab-1").active);
    EXPECT_FALSE(pages.state.tab_splits->lock().value()->contains("main"));
    // Exactly one event is expected, sent to the window that holds the tab. Its payload is an
    // array in a fixed order: the new tab's id, then the folder's id.
    EXPECT_EQ(pages.shell.events_named("browser://open-tab-in-folder"),
              (std::vector<shell::testing::EmittedEvent>{
                  {"main", "browser://open-tab-in-folder", R"(["tab-11","f-b"])"}}));
  }
}

TEST(OpenLinkInTabFolder, Refusals) {
  struct Case {
    const char* name;
    Result<std::string> reply;
    const char* folder;
    const char* url;
    std::string refusal;
  };
  // Ids must match exactly, including case. Where two things are wrong, as with "f-c" and an empty
  // address, the folder's message wins, so the list is checked before the address is.
  const Case cases[] = {
      {"no such folder", kTwoFolders, "f-c", "https://d.test/", "That tab folder no longer exists"},
      {"a folder id in another case", kTwoFolders, "F-A", "https://d.test/", "That tab folder no longer exists"},
      {"a title is no id", kTwoFolders, "Reading", "https://d.test/", "That tab folder no longer exists"},
      {"no folders at all", std::string(R"("[]")"), "f-a", "https://d.test/", "That tab folder no longer exists"},
      {"the folder test comes before the address", kTwoFolders, "f-c", "", "That tab folder no longer exists"},
      {"a refused address", kTwoFolders, "f-a", "", "Enter a web address or search term"},
      {"a tree the UI could not read", Error("SyntaxError: JSON Parse error"), "f-a", "https://d.test/",
       "SyntaxError: JSON Parse error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FolderPages pages(c.reply);
    pages.press();
    EXPECT_EQ(pages.open_in_folder(c.folder, c.url), error(c.refusal));
    // A refusal leaves no half-made tab behind, and no event asks the UI to file one.
    EXPECT_EQ(pages.tab_ids(), (std::vector<std::string>{"tab-1", "tab-2", "tab-3"}));
    EXPECT_TRUE(pages.shell.events().empty());
    // The open was counted and used the input up all the same.
    EXPECT_EQ(pages.rate_windows(), 1u);
    // Folder "f-a" and the default address are good in the two-folder cases, so the spent input is
    // what refuses this call. In the case with the script error the input message also comes
    // first, so the guard acts before the UI's reply counts.
    EXPECT_EQ(pages.open_in_folder("f-a"), error("This action needs a click or key press on the page"));
  }
}

// The main window keeps its own two folders here, and "f-w2" exists only in the second window's
// reply. Looking in the wrong window would therefore refuse the open.
TEST(TabFolders, APageInAnotherWindowIsOfferedAndFilesIntoThatWindowsFolders) {
  FolderPages pages;
  pages.shell.webview_record("browser-window-2")->set_script_responder(
      [](const std::string&, shell::ScriptWorld) { return Result<std::string>(std::string(R"("[{\"id\":\"f-w2\",\"title\":\"Second\"}]")")); });
  pages.shell.focus_window("browser-window-2");
  // One press is enough for both calls below, since listing the folders does not use up the input.
  pages.press();
  EXPECT_EQ(pages.page_call("tab-3", "get_tab_folders"), ok(R"([{"id":"f-w2","title":"Second"}])"));
  EXPECT_EQ(pages.page_call("tab-3", "open_link_in_tab_folder", R"({"url":"https://d.test/","folderId":"f-w2"})"), ok("null"));
  EXPECT_TRUE(pages.shell.webview_record("main")->evaluated_scripts().empty());
  const auto scripts = pages.shell.webview_record("browser-window-2")->evaluated_scripts();
  // One script comes from the list request and one from the open, which reads the folders again
  // and does not rely on the list given earlier.
  ASSERT_EQ(scripts.size(), 2u);
  for (const auto& script : scripts) EXPECT_EQ(script.source, commands::tab_folder_script("browser-window-2"));
  EXPECT_EQ(pages.tab("tab-11").window_label, "browser-window-2");
  EXPECT_EQ(pages.shell.events_named("browser://open-tab-in-folder"),
            (std::vector<shell::testing::EmittedEvent>{
                {"browser-window-2", "browser://open-tab-in-folder", R"(["tab-11","f-w2"])"}}));
}

// The keys the UI writes (ui/src/settings/storage.ts, `tabTreeKeyOf`).
TEST(TabFolders, EachWindowKeepsItsTreeUnderItsOwnKey) {
  // The main window uses the bare key, while another window's label is added after a dot. Both
  // forms must stay in step with the UI's storage code, or the script would look for a tree under
  // a key that the UI never writes.
  EXPECT_EQ(commands::tab_tree_storage_key("main"), "browser.tabTree");
  EXPECT_EQ(commands::tab_tree_storage_key("browser-window-2"), "browser.tabTree.browser-window-2");
}

// Calls read_tab_folders directly, so no press or guard is involved. The callback must still
// receive an error when the window label has no UI behind it, or the caller would be left waiting
// for an answer.
TEST(ReadTabFolders, AWindowWithoutItsUi) {
  GuardedPages pages;
  Answer<Result<commands::TabFolders>> answer;
  commands::read_tab_folders(pages.shell, "browser-window-9", answer.callback());
  EXPECT_EQ(answer.take().message(), "The browser UI is unavailable");
}

}  // namespace
}  // namespace zelo::testing

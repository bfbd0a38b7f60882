// Tabs on the real GTK shell and WebKit: pages from a local HTTP server load
// in tab webviews beside the window's UI webview (a small test page here),
// their titles and addresses reach the UI, the history and the session file;
// a private tab leaves nothing in the data folder; the injected scripts work
// in a real page; the layout places real webviews; pages that misbehave
// leave the browser working. A screenshot shows what a person would see.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/history/history_service.h"
#include "browser_state/browser_state.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser/tabs/scripts/tab_scripts.h"
#include "browser/tabs/webviews/open_tab.h"
#include "config/app_context.h"
#include "local_server.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "session/session_file.h"
#include "shell_gtk/gtk_internal.h"
#include "test_files.h"
#include "test_ui_page.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalServer;

// The private page uses this text as a cookie name and as a stored value. It is unusual enough
// that finding it in a file at the end points to that page.
constexpr const char* kPrivateMarker = "zelo-private-marker-7f3a";

// The pages of the test, served on 127.0.0.1 on a free port; "/slow" never
// finishes loading.
const LocalServer::Pages kPages = {
    {"/a",
     "<!doctype html><title>Page A</title>"
     "<body style='margin:0;background:#1e7a4c;color:white;font:28px sans-serif'>"
     "<h1 style='margin:24px'>A local page in a tab</h1>"
     "<p style='margin:24px'>needle one, Needle two</p><p hidden>needle hidden</p>"
     "<a id='blank' href='/b' target='_blank'>new tab</a> <a id='plain' href='/b'>same tab</a>"},
    {"/b", "<!doctype html><title>Page B</title><body style='background:#7a1e4c'><h1>B</h1>"},
    {"/private",
     std::string("<!doctype html><title>Private Page</title><script>document.cookie = '") +
         kPrivateMarker + "=1; max-age=99999'; localStorage.setItem('k', '" + kPrivateMarker +
         "');</script><h1>private</h1>"},
    {"/huge-title", "<!doctype html><script>document.title = 'x'.repeat(1048576);</script>"},
    {"/popups",
     "<!doctype html><title>Popups</title><script>setInterval(() => window.open('/b'), 5);</script>"},
    {"/push-loop",
     "<!doctype html><title>Push</title><script>"
     "for (let i = 0; i < 2000; i++) history.pushState({}, '', '/push-loop?' + i);</script>"},
};

// The result is null when the shell has no webview of that label. The cast itself is not checked
// and relies on the shell being the GTK one.
std::shared_ptr<GtkWebviewImpl> gtk_webview(GtkShell& shell, const std::string& label) {
  return std::static_pointer_cast<GtkWebviewImpl>(shell.webview(label));
}

// Every file below `folder` whose bytes contain `needle`.
std::vector<std::string> files_containing(const std::filesystem::path& folder, const std::string& needle) {
  std::vector<std::string> found;
  std::error_code error;
  // The error_code forms keep a folder that cannot be read from throwing. If the top folder cannot
  // be opened the loop does not start and the result is empty, so an empty result alone does not
  // prove that files were searched.
  for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
       it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
    if (error) break;
    // Folders, sockets and pipes are passed over; reading a pipe could block the test. An error
    // here skips just this entry, and the next increment sets the code anew.
    if (!it->is_regular_file(error)) continue;
    if (testing_support::read_file(it->path()).find(needle) != std::string::npos) {
      found.push_back(it->path().string());
    }
  }
  return found;
}

// Writes what the window shows (UI and tab webviews as composed) to a PNG.
bool save_window_picture(GtkWindow* window, const std::filesystem::path& path) {
  GtkWidget* widget = GTK_WIDGET(window);
  const int width = gtk_widget_get_width(widget);
  const int height = gtk_widget_get_height(widget);
  // The paintable stands for the whole window with its children, so the UI and the tabs beside it
  // land in one picture as they are stacked on screen.
  GdkPaintable* paintable = gtk_widget_paintable_new(widget);
  GtkSnapshot* snapshot = gtk_snapshot_new();
  gdk_paintable_snapshot(paintable, snapshot, width, height);
  // This call uses up the snapshot, which is why it is not released below. It returns null when
  // nothing was drawn, and the function then reports false.
  GskRenderNode* node = gtk_snapshot_free_to_node(snapshot);
  bool saved = false;
  if (node != nullptr) {
    GskRenderer* renderer = gtk_native_get_renderer(GTK_NATIVE(window));
    // The fixed area makes the picture exactly as large as the window; without it the texture
    // would take the bounds of whatever was drawn.
    graphene_rect_t area = GRAPHENE_RECT_INIT(0, 0, static_cast<float>(width), static_cast<float>(height));
    GdkTexture* texture = gsk_renderer_render_texture(renderer, node, &area);
    saved = gdk_texture_save_to_png(texture, path.c_str());
    g_object_unref(texture);
    gsk_render_node_unref(node);
  }
  g_object_unref(paintable);
  return saved;
}

class TabsGtkTest : public testing_support::OwnHomeTest {};

// One shell and one set of tabs serve all sections, so later ones build on earlier ones: the first
// page stays open until the tab commands close it, and the private tab stays until the search at
// the end. Reordering sections changes the tab counts they expect.
TEST_F(TabsGtkTest, TabsBrowseRealPages) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context = config::build_app_context(testing_support::test_ui_assets());
  context.identifier = "io.zelobrowser.TabsTest";
  IpcHandler real = testing_support::real_command_handler(shell, state, context);
  // The page commands the injected scripts call are answered here, so the
  // scripts are checked on their own: every such call is recorded.
  std::vector<std::string> page_calls;
  // Calls from tabs to the three listed commands are recorded and answered here, while the rest go
  // to the real handler. The label test matters because the UI page may use the same command names
  // and must still get the real behaviour.
  shell.set_ipc_handler([&](CommandCall call) {
    static const std::vector<std::string> faked = {"open_link_in_new_tab", "sync_page_url",
                                                   "focus_browser_tab"};
    if (call.webview_label.starts_with("page-") &&
        std::find(faked.begin(), faked.end(), call.name) != faked.end()) {
      // A record reads as label, command and JSON arguments with spaces between, for example
      // "page-7 sync_page_url {...}". The calls are later compared by position, so they are kept
      // in the order they came.
      page_calls.push_back(call.webview_label + " " + call.name + " " + call.payload);
      // The reply has to be given even for a recorded call, or the script that awaits it in the
      // page would stay pending.
      call.reply.resolve("null");
      return;
    }
    // The call carries the reply to be given later, so it is handed over whole and not used here
    // afterwards.
    real(std::move(call));
  });
  LocalServer server(kPages);
  // The last part has to match the identifier set above, because the session file and the private
  // data are looked for in this place.
  const std::filesystem::path app_data = data_dir() / "io.zelobrowser.TabsTest";

  char program[] = "zelo_tabs_gtk_tests";
  char* argv[] = {program, nullptr};
  bool checked = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    checked = true;
    if (auto kept = testing_support::keep_stores_in(state, app_data); !kept) return kept;

    auto ui = gtk_webview(shell, "main");
    WebKitWebView* ui_view = ui->view();
    wait_until([&] { return !webkit_web_view_is_loading(ui_view) && !ui->url().empty(); });
    // The listeners are awaited before a tab is opened, so its first events are not lost. __tabs
    // keeps only the newest payload, which the checks below poll until it shows what they expect.
    run_in_page(ui_view,
                "window.__tabs = null; window.__splits = [];"
                "await window.__ZELO_SHELL__.listen('browser://tabs-changed', e => { window.__tabs = e.payload; });"
                "await window.__ZELO_SHELL__.listen('browser://split-changed', e => window.__splits.push(e.payload));"
                "return null;");
    // Returns a copy, so the lock is held only for the search. An unknown id gives a default
    // record instead of a failure, and callers notice it because its fields do not match.
    const auto tab_record = [&](const std::string& id) {
      auto tabs = state.tabs->lock();
      for (const auto& tab : **tabs) {
        if (tab.id == id) return tab;
      }
      return records::BrowserTab{};
    };
    // Title and loading state are awaited together, since a title can be known while the page is
    // still loading.
    const auto loaded = [&](const std::string& id, const std::string& title) {
      return wait_until([&] {
        auto tab = tab_record(id);
        return !tab.loading && tab.title == title;
      });
    };

    // Kept outside the block because the later sections split, close and reopen this same tab.
    std::string page_a;
    {
      SCOPED_TRACE("a tab loads a local page; its title and URL reach the UI, the history and the session");
      auto opened = browser::open_url_in_new_tab(shell, state, server.url("/a"), false, "main", false);
      if (!opened) return Error("no tab: " + opened.message());
      page_a = *opened;
      EXPECT_TRUE(loaded(page_a, "Page A"));
      EXPECT_EQ(tab_record(page_a).url, server.url("/a"));
      std::string seen;
      // The result of the wait is not used: after a timeout the checks below fail by themselves
      // and print the last payload seen.
      wait_until([&] {
        seen = run_in_page(ui_view, "return window.__tabs;").text;
        return seen.find("\"title\":\"Page A\"") != std::string::npos;
      });
      EXPECT_NE(seen.find("\"url\":\"" + server.url("/a") + "\""), std::string::npos) << seen;
      EXPECT_NE(seen.find("\"activeTabId\":\"" + page_a + "\""), std::string::npos) << seen;
      auto history = browser::load_history(state);
      if (!history || history->empty()) return Error("no history");
      // This is the only page visited so far in a home of its own, so the front entry has to be
      // this visit.
      EXPECT_EQ(history->front().url, server.url("/a"));
      EXPECT_EQ(history->front().title, "Page A");
      std::string session;
      // The file is read again until the title shows up, as saving need not be done by the time
      // the tab has loaded.
      wait_until([&] {
        session = testing_support::read_file(app_data / "session.json");
        return session.find("Page A") != std::string::npos;
      });
      EXPECT_NE(session.find(server.url("/a")), std::string::npos) << session;
    }
    auto page = gtk_webview(shell, "page-" + page_a);
    WebKitWebView* view = page->view();
    {
      SCOPED_TRACE("the injected scripts in a real page");
      // A fresh page has no script errors and the menu setting off, and the link hook is still
      // undefined because no link has been clicked.
      EXPECT_EQ(run_in_page(view,
                            "return [window.__ZELO_TEST_ERRORS__, window.__ZELO_CUSTOM_CONTEXT_MENU_ENABLED__,"
                            " window.__ZELO_LINK_HOOK__ === undefined];")
                    .text,
                "[[],false,true]");
      // The link asks for a new tab. The hook must take the click and report "opened", and the
      // path must stay /a, which shows that the tab itself did not follow the link.
      EXPECT_EQ(run_in_page(view,
                            "document.getElementById('blank').click();"
                            "await new Promise(resolve => setTimeout(resolve, 200));"
                            "return [window.__ZELO_LINK_HOOK__, window.__ZELO_LINK_RESULT__, location.pathname];")
                    .text,
                R"([true,"opened","/a"])");
      // The steps are spaced by waits so that each call arrives before the next step. The
      // replaceState repeats the address just pushed and must add no call, so two sync calls are
      // expected: one for the push and one for the hash.
      run_in_page(view,
                  "history.pushState({}, '', '/a?pushed'); history.replaceState({}, '', '/a?pushed');"
                  "location.hash = 'part'; await new Promise(resolve => setTimeout(resolve, 200));"
                  "document.dispatchEvent(new PointerEvent('pointerdown', {bubbles: true}));"
                  "await new Promise(resolve => setTimeout(resolve, 200)); return null;");
      // Each call as "<webview> <command>" and its arguments.
      const std::string label = "page-" + page_a;
      // Only the members that matter are listed, so other arguments may be present. The two sync
      // calls differ in kind: the pushed address is "push" and the change of hash is "traverse".
      const std::vector<std::pair<std::string, std::vector<std::string>>> expected = {
          {label + " open_link_in_new_tab", {"\"url\":\"" + server.url("/b") + "\"", "\"background\":false"}},
          {label + " sync_page_url", {"\"url\":\"" + server.url("/a?pushed") + "\"", "\"kind\":\"push\""}},
          {label + " sync_page_url",
           {"\"url\":\"" + server.url("/a?pushed#part") + "\"", "\"kind\":\"traverse\""}},
          {label + " focus_browser_tab", {"\"pointerDown\":true"}},
      };
      EXPECT_EQ(page_calls.size(), expected.size());
      // The shorter length bounds the loop, so a wrong number of calls is reported by the check
      // above and the calls that did come are still compared.
      for (std::size_t i = 0; i < std::min(expected.size(), page_calls.size()); ++i) {
        // The added space and brace make sure that the command name ends there and that an object
        // follows it.
        EXPECT_TRUE(page_calls[i].starts_with(expected[i].first + " {")) << page_calls[i];
        for (const auto& member : expected[i].second) {
          EXPECT_NE(page_calls[i].find(member), std::string::npos) << page_calls[i];
        }
      }
      // One error is thrown from a timer and one promise is rejected, both unhandled. Catching
      // them shows that the recorder works, which gives the empty list found earlier its meaning.
      run_in_page(view, "setTimeout(() => { throw new Error('late'); }); Promise.reject('refused');"
                        "await new Promise(resolve => setTimeout(resolve, 100)); return null;");
      // The two entries may come in either order, so they are sorted before the comparison.
      EXPECT_EQ(run_in_page(view, "return window.__ZELO_TEST_ERRORS__.slice().sort();").text,
                R"(["Error: late","refused"])");

      // The engine's own menu while the setting is off; the browser's with it on.
      const char* open_menu =
          "const cancelled = !window.dispatchEvent(new MouseEvent('contextmenu',"
          " {bubbles: true, cancelable: true, clientX: 40, clientY: 40}));"
          "const host = Array.from(document.documentElement.children).find(e => e.tagName === 'DIV' && e.hasAttribute('aria-hidden'));"
          "return [cancelled, host ? host.getAttribute('aria-hidden') : 'none'];";
      // dispatchEvent returns false when a handler cancels the event, and the script negates that.
      // Here nothing cancelled it and the browser's menu stayed hidden, which gives
      // [false,"true"].
      EXPECT_EQ(run_in_page(view, open_menu).text, R"([false,"true"])");
      run_in_page(view, browser::context_menu_flag_script(true) + " return null;");
      // With the setting on, the same event is cancelled, which keeps the engine's menu away, and
      // the browser's own is shown: its aria-hidden turns to false.
      EXPECT_EQ(run_in_page(view, open_menu).text, R"([true,"false"])");
      EXPECT_EQ(run_in_page(view,
                            "document.dispatchEvent(new KeyboardEvent('keydown', {key: 'Escape', bubbles: true}));"
                            "const host = Array.from(document.documentElement.children).find(e => e.tagName === 'DIV' && e.hasAttribute('aria-hidden'));"
                            "return host.getAttribute('aria-hidden');")
                    .text,
                "\"true\"");

      bool found = false;
      std::string count;
      // The answer comes through a callback, so the wait below runs until the flag is set. The
      // text is stored before the flag, and an error's message goes into the same text so that a
      // failure can be read in the check.
      page->evaluate_script_with_result(browser::find_in_page_script("needle", false), ScriptWorld::kIsolated,
                                        [&](Result<std::string> value) {
                                          count = value.ok() ? value.value() : value.message();
                                          found = true;
                                        });
      wait_until([&] { return found; });
      // The page holds the word three times: "needle one", "Needle two" and one in a hidden
      // paragraph. Two means that the capital letter still matches and the hidden text is left
      // out.
      EXPECT_EQ(count, "2");
    }
    {
      SCOPED_TRACE("only http(s) may load in a tab");
      // about:blank is left to the engine, which asks alike for a tab and for
      // the frames in it (real_pages_gtk covers both).
      for (const char* target : {"file:///etc/passwd", "data:text/html,<p>x</p>"}) {
        run_in_page(view, std::string("location.href = '") + target + "'; return null;");
        run_in_page(view, "await new Promise(resolve => setTimeout(resolve, 300)); return null;");
        // The address still carries the query and hash from earlier, but the path leaves both out,
        // so "/a" is right as long as the tab has not moved.
        EXPECT_EQ(run_in_page(view, "return location.pathname;").text, "\"/a\"") << target;
      }
    }
    std::string private_tab;
    {
      SCOPED_TRACE("a private tab");
      auto opened = browser::open_url_in_new_tab(shell, state, server.url("/private"), true, "main", false);
      if (!opened) return Error("no private tab: " + opened.message());
      private_tab = *opened;
      EXPECT_TRUE(loaded(private_tab, "Private Page"));
      // The page must really have stored the marker; otherwise a search that finds nothing at the
      // end would say nothing about private tabs.
      EXPECT_EQ(run_in_page(gtk_webview(shell, "page-" + private_tab)->view(), "return localStorage.getItem('k');").text,
                std::string("\"") + kPrivateMarker + "\"");
    }
    {
      SCOPED_TRACE("a split places two real webviews side by side");
      (**state.tab_splits->lock())["main"] = {page_a, private_tab};
      // The pair was written straight into the state, which moves no widget until the layout is
      // run.
      EXPECT_TRUE(browser::layout_tab_webviews(shell, state).ok());
      GtkWidget* overlay = gtk_widget_get_parent(ui->widget());
      // Gives x, y, width and height measured from the overlay that holds the UI. If no bounds can
      // be computed the list is empty, which cannot equal the four expected numbers.
      const auto placed = [&](const std::string& id) {
        graphene_rect_t rect{};
        if (!gtk_widget_compute_bounds(gtk_webview(shell, "page-" + id)->widget(), overlay, &rect)) return std::vector<float>{};
        return std::vector<float>{rect.origin.x, rect.origin.y, rect.size.width, rect.size.height};
      };
      wait_until([&] { return placed(page_a) == std::vector<float>{220, 64, 487, 736}; },
                    std::chrono::seconds(10));
      EXPECT_EQ(placed(page_a), (std::vector<float>{220, 64, 487, 736}));
      // The two halves share 980 with a gap of 6: (980 - 6) / 2 = 487. The second starts at 220 +
      // 487 + 6 = 713 and ends at 713 + 487 = 1200, the right edge of the page area.
      EXPECT_EQ(placed(private_tab), (std::vector<float>{713, 64, 487, 736}));
      // Correct bounds do not mean that the pages have been painted, so the picture is taken after
      // a further second and a half.
      wait_until([] { return false; }, std::chrono::milliseconds(1500));
      const char* folder = std::getenv("ZELO_SCREENSHOT_DIR");
      const std::filesystem::path picture =
          std::filesystem::path(folder != nullptr ? folder : ".") / "tabs_beside_the_ui.png";
      auto window = std::static_pointer_cast<GtkWindowImpl>(shell.window("main"));
      EXPECT_TRUE(save_window_picture(window->native(), picture)) << picture;
      (**state.tab_splits->lock()).clear();
      // The split was just taken out of the state, and this second layout puts the webviews back
      // for the sections after it.
      EXPECT_TRUE(browser::layout_tab_webviews(shell, state).ok());
    }
    {
      SCOPED_TRACE("pages that misbehave leave the browser working");
      auto slow = browser::open_url_in_new_tab(shell, state, server.url("/slow"), false, "main", true);
      auto popups = browser::open_url_in_new_tab(shell, state, server.url("/popups"), false, "main", true);
      auto huge = browser::open_url_in_new_tab(shell, state, server.url("/huge-title"), false, "main", true);
      auto pushes = browser::open_url_in_new_tab(shell, state, server.url("/push-loop"), false, "main", true);
      // All four ids are needed below, so they are checked together before one of them is read.
      if (!(slow && popups && huge && pushes)) return Error("a misbehaving page did not open");
      // The engine hands over at most its own share of the title (1,000
      // characters here); the tab shows what it was given.
      EXPECT_TRUE(wait_until([&] { return tab_record(*huge).title.starts_with("xxxxxxxxxx"); }));
      // Whatever length was handed over, it must hold nothing but x, with no damaged characters at
      // the cut.
      EXPECT_EQ(tab_record(*huge).title.find_first_not_of('x'), std::string::npos);
      EXPECT_TRUE(loaded(*popups, "Popups"));
      // The popup page tries every 5 ms, so one second gives it about 200 attempts before the tabs
      // are counted.
      wait_until([] { return false; }, std::chrono::seconds(1));
      EXPECT_TRUE(tab_record(*slow).loading);
      std::size_t count = 0;
      {
        // The inner block ends the lock before the UI is asked for the same tabs below.
        auto tabs = state.tabs->lock();
        count = (*tabs)->size();
      }
      // Six is the first page, the private tab and the four opened here; one popup getting through
      // would raise the count.
      EXPECT_EQ(count, 6u) << "a page opened windows by itself";
      // The UI still gets answers, and the session file still reads.
      EXPECT_EQ(run_in_page(ui_view, "return (await window.__ZELO_SHELL__.invoke('get_browser_state')).tabs.length;").text,
                "6");
      // Waiting for the queued work first means that the file is not read in the middle of a save.
      shell.tasks().wait_idle();
      auto session = session::load_session(app_data / "session.json");
      // Six tabs are open but five are saved, because the private one must not be written to the
      // session.
      EXPECT_EQ(session.tabs.size(), 5u);
      EXPECT_FALSE(std::filesystem::exists(app_data / "session.json.unreadable"));
    }
    {
      SCOPED_TRACE("the tab commands from the UI");
      const std::string closed = run_in_page(ui_view,
                                             "return await window.__ZELO_SHELL__.invoke('close_tab', {tabId: '" +
                                                 page_a + "'});")
                                     .text;
      // The command answers with the tabs that are left, so the closed id must not occur in it;
      // the check below makes sure that its webview is gone as well.
      EXPECT_EQ(closed.find("\"id\":\"" + page_a + "\""), std::string::npos) << closed;
      EXPECT_EQ(shell.webview("page-" + page_a), nullptr);
      const std::string reopened =
          run_in_page(ui_view, "return (await window.__ZELO_SHELL__.invoke('reopen_closed_tab')).activeTabId;").text;
      // The id is taken from the answer instead of assuming that the old one returns, and the
      // quotes of the JSON string are cut off.
      const std::string reopened_id = reopened.substr(1, reopened.size() - 2);
      EXPECT_TRUE(loaded(reopened_id, "Page A"));
      const std::string moved = run_in_page(ui_view,
                                            "return await window.__ZELO_SHELL__.invoke('move_tab_to_new_window',"
                                            " {tabId: '" + reopened_id + "'});")
                                    .text;
      // A good answer is the new window's label as a JSON string, hence the leading quote. With
      // anything else the label cut out below would be meaningless, so the test stops here.
      if (!moved.starts_with("\"browser-window-")) return Error("no move: " + moved);
      const std::string new_window = moved.substr(1, moved.size() - 2);
      if (!shell.window(new_window)) return Error("no new window");
      // The webview keeps its label when it moves; only the window it belongs to changes, and the
      // tab's record has to follow.
      EXPECT_EQ(shell.webview("page-" + reopened_id)->window_label(), new_window);
      EXPECT_TRUE(loaded(reopened_id, "Page A"));
      EXPECT_EQ(tab_record(reopened_id).window_label, new_window);
      EXPECT_TRUE(shell.window(new_window)->close().ok());
      // The window may outlive the close call for a moment, so the test waits for it to go before
      // moving on.
      wait_until([&] { return shell.window(new_window) == nullptr; });
    }
    {
      SCOPED_TRACE("nothing of the private tab reached the data folder");
      for (const auto& id : {private_tab}) (void)shell.webview("page-" + id)->close();
      // The private webview is closed first and the engine then gets a second to write, so
      // anything saved on closing is in the files before they are searched.
      wait_until([] { return false; }, std::chrono::seconds(1));
      shell.tasks().wait_idle();
      // The whole home is searched, not only the program's folder, so caches and engine data
      // placed elsewhere under it count too.
      EXPECT_EQ(files_containing(home(), kPrivateMarker), std::vector<std::string>{});
      EXPECT_EQ(files_containing(home(), server.url("/private")), std::vector<std::string>{});
      // The ordinary page's address must be found. This shows that the search does read files with
      // addresses in them, so the two empty results above mean something.
      EXPECT_FALSE(files_containing(home(), server.url("/a")).empty());
    }
    (void)shell.window("main")->close();
    return {};
  });
  ASSERT_TRUE(ran.ok()) << ran.message();
  // If the callback had not been called, none of the checks would have run and the test would
  // otherwise pass.
  EXPECT_TRUE(checked);
  EXPECT_FALSE(std::filesystem::exists("/.flatpak-info"));
}

}  // namespace
}  // namespace zelo::shell::gtk

// Pages as a person meets them, on the real GTK shell and WebKit against a
// local HTTP server: frames of every kind load inside a tab, a click that
// calls window.open opens a tab, an address that cannot load shows a page
// the person can read, the UI's own questions carry the window's title,
// clearing browsing data keeps the UI's own storage, and page areas far
// larger than the window leave the program drawing.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "browser_state/browser_state.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser/tabs/webviews/open_tab.h"
#include "config/app_context.h"
#include "local_server.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"
#include "test_ui_page.h"
#include "x_click.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalServer;

// Each frame tells the page it loaded; an about:blank frame is filled by the
// page's own script, as pages build editors and widgets.
const char* const kFramesPage = R"(<!doctype html><title>Frames</title>
<body style='margin:0;background:#fff'>
<script>
window.__frames = [];
addEventListener('message', e => { if (!window.__frames.includes(e.data)) window.__frames.push(e.data); });
const frame = (kind, set) => {
  const element = document.createElement('iframe');
  element.style.cssText = 'width:200px;height:200px;border:0;display:inline-block';
  set(element);
  document.body.append(element);
  return element;
};
const report = kind => `<body style="margin:0"><script>parent.postMessage('${kind}', '*')<\/script>`;
frame('srcdoc', e => { e.srcdoc = report('srcdoc') + '</body>'; });
frame('about', e => {
  e.src = 'about:blank';
  e.onload = () => { e.contentDocument.body.style.background = '#2050e0'; window.__frames.push('about'); };
});
frame('data', e => { e.src = 'data:text/html,' + encodeURIComponent(report('data')); });
const blob = new Blob([report('blob')], {type: 'text/html'});
frame('blob', e => { e.src = URL.createObjectURL(blob); });
frame('http', e => { e.src = '/framed'; });
</script>)";

// The opener's button fills the viewport, so a click at any point of the page reaches it, and each
// click takes one target off the queue. The storage page writes only when its query is ?write;
// loaded without it, the page leaves storage and cookies as they are and so shows what a clearing
// left behind.
const LocalServer::Pages kPages = {
    {"/frames", kFramesPage},
    {"/framed", "<!doctype html><body><script>parent.postMessage('http', '*')</script>"},
    {"/opener",
     "<!doctype html><title>Opener</title>"
     "<body style='margin:0'><button id='open' style='width:100vw;height:100vh'>open</button><script>"
     "window.__targets = [];"
     "document.getElementById('open').onclick = () => {"
     "  const [url, name] = window.__targets.shift();"
     "  window.__opened = String(name === undefined ? window.open(url) : window.open(url, name));"
     "};</script>"},
    {"/b", "<!doctype html><title>Page B</title><h1>B</h1>"},
    {"/c", "<!doctype html><title>Page C</title><h1>C</h1>"},
    {"/storage",
     "<!doctype html><title>Storage</title><script>"
     "if (location.search === '?write') { localStorage.setItem('site', 'kept?');"
     " document.cookie = 'site=1; max-age=99999'; }</script>"},
};

// The cast is static and unchecked, which holds because the shell here is the GTK one. A null
// pointer passes through as null, so callers can test the result for a label that has no webview.
std::shared_ptr<GtkWebviewImpl> gtk_webview(GtkShell& shell, const std::string& label) {
  return std::static_pointer_cast<GtkWebviewImpl>(shell.webview(label));
}

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
  // The kernel picks a free port because the address is zeroed and its port stays 0. getsockname
  // then reads the choice back, and closing the socket leaves the port without a listener.
  const int socket_fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The length goes in as the room available and comes back as the size written, so it has to be a
  // variable that getsockname can change.
  socklen_t length = sizeof address;
  ::bind(socket_fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::getsockname(socket_fd, reinterpret_cast<sockaddr*>(&address), &length);
  ::close(socket_fd);
  // The port is stored in network byte order. Port 40000 is 0x9C40; read unconverted on a
  // little-endian machine it would come out as 0x409C, which is 16540.
  return ntohs(address.sin_port);
}

// The shell's message boxes that are open now.
std::vector<GtkWindow*> open_message_boxes() {
  std::vector<GtkWindow*> boxes;
  // GTK hands over the list but not the windows in it: the list is freed below, and the windows
  // are neither referenced nor released here.
  GList* windows = gtk_window_list_toplevels();
  for (GList* item = windows; item != nullptr; item = item->next) {
    // The visibility test leaves out dialogs that still exist but are not shown, so the count
    // matches what a person sees.
    if (GTK_IS_MESSAGE_DIALOG(item->data) && gtk_widget_get_visible(GTK_WIDGET(item->data))) {
      boxes.push_back(GTK_WINDOW(item->data));
    }
  }
  g_list_free(windows);
  return boxes;
}

class RealPagesGtkTest : public testing_support::OwnHomeTest {};

// The checks run inside the callback given to shell.run, one section after another on the same
// shell and tabs. They use EXPECT because ASSERT returns without a value, which a callback
// returning Result<void> cannot do; a section that cannot go on returns an Error instead.
TEST_F(RealPagesGtkTest, PagesBehaveAsAPersonExpects) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context = config::build_app_context(testing_support::test_ui_assets());
  // The stores are put in a folder of this same name under data_dir() below, so the two spellings
  // have to stay equal.
  context.identifier = "io.zelobrowser.RealPagesTest";
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));
  LocalServer server(kPages);

  // argv needs writable characters, which a string literal does not give, so the name is copied
  // into an array.
  char program[] = "zelo_real_pages_gtk_tests";
  char* argv[] = {program, nullptr};
  // This tells a run whose callback was called from one that ended well without checking anything;
  // it is tested after the shell returns.
  bool checked = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    checked = true;
    if (auto kept = testing_support::keep_stores_in(state, data_dir() / "io.zelobrowser.RealPagesTest"); !kept) {
      return kept;
    }
    auto ui = gtk_webview(shell, "main");
    WebKitWebView* ui_view = ui->view();
    // A view that has not begun to load also counts as not loading, so the address must be filled
    // in as well before the UI page is taken as ready.
    wait_until([&] { return !webkit_web_view_is_loading(ui_view) && !ui->url().empty(); });
    // Calls a command as the UI page does and returns the outcome as JSON text. A rejected call
    // becomes {"ok":false,"error":...} rather than a failed script, so a mismatch prints the
    // reason. The arguments are pasted in as JavaScript source, hence the unquoted keys at the
    // calls.
    const auto invoke = [&](const std::string& command, const std::string& args) {
      return run_in_page(ui_view, "try { return {ok: true, value: await window.__ZELO_SHELL__.invoke('" +
                                      command + "', " + args + ")}; } catch (e) { return {ok: false, error: String(e)}; }")
          .text;
    };
    // The ids are copied out, so a list taken before a click can be compared with the tabs that
    // exist after it.
    const auto tab_ids = [&] {
      std::vector<std::string> ids;
      for (const auto& tab : **state.tabs->lock()) ids.push_back(tab.id);
      return ids;
    };
    // Changing the active flags moves no widget by itself; the layout call applies them. The wait
    // asks for a width above 100 as well as mapping, because a mapped widget may not have its size
    // yet and a click would then miss the page.
    const auto show_only = [&](const std::string& id) {
      for (auto& tab : **state.tabs->lock()) tab.active = tab.id == id;
      EXPECT_TRUE(browser::layout_tab_webviews(shell, state).ok());
      auto view = gtk_webview(shell, "page-" + id);
      return wait_until([&] { return gtk_widget_get_mapped(view->widget()) && gtk_widget_get_width(view->widget()) > 100; });
    };
    // Null means the tab could not be opened. A load that does not finish in time still returns
    // the view, since the result of the wait is not used, and the caller's own checks then show
    // what the page holds.
    const auto open = [&](const std::string& url) -> std::shared_ptr<GtkWebviewImpl> {
      auto opened = browser::open_url_in_new_tab(shell, state, url, false, "main", false);
      if (!opened) return nullptr;
      auto view = gtk_webview(shell, "page-" + *opened);
      wait_until([&] { return !webkit_web_view_is_loading(view->view()) && !view->url().empty(); });
      return view;
    };
    // The page area starts right of and below the UI's own parts and reaches to 220 + 980 = 1200
    // across and 64 + 736 = 800 down. The sections that follow lay their tabs out in it until the
    // last one changes it.
    EXPECT_EQ(invoke("set_view_bounds", "{x: 220, y: 64, width: 980, height: 736}"), R"({"ok":true,"value":null})");

    {
      SCOPED_TRACE("clearing browsing data clears the websites' data and keeps the UI's own");
      run_in_page(ui_view, "localStorage.setItem('browser.pinnedTabs', '[\"kept\"]'); return null;");
      auto site = open(server.url("/storage?write"));
      if (!site) return Error("no storage tab");
      // Both values must be there before the clearing, or finding them gone afterwards would prove
      // nothing.
      EXPECT_EQ(run_in_page(site->view(), "return [localStorage.getItem('site'), document.cookie];").text,
                R"(["kept?","site=1"])");
      EXPECT_EQ(invoke("clear_browsing_data", "{}"), R"({"ok":true,"value":null})");
      std::string left;
      // Each try loads the page afresh without ?write, so nothing is stored again and the values
      // come from a new document. A key that is gone reads as null and an empty cookie jar as an
      // empty string, which gives [null,""].
      const auto cleared = [&] {
        (void)site->navigate(server.url("/storage"));
        wait_until([&] { return !webkit_web_view_is_loading(site->view()); });
        left = run_in_page(site->view(), "return [localStorage.getItem('site'), document.cookie];").text;
        return left == R"([null,""])";
      };
      EXPECT_TRUE(wait_until(cleared, std::chrono::seconds(10))) << left;
      // Results come back as JSON, so the stored text ["kept"] is quoted once more and its inner
      // quotes are escaped.
      EXPECT_EQ(run_in_page(ui_view, "return localStorage.getItem('browser.pinnedTabs');").text, R"("[\"kept\"]")");
      (void)ui->reload();
      wait_until([&] { return !webkit_web_view_is_loading(ui_view); });
      // Asked again after a reload, so the answer comes from a new document and not from the one
      // that wrote the value.
      EXPECT_EQ(run_in_page(ui_view, "return localStorage.getItem('browser.pinnedTabs');").text, R"("[\"kept\"]")");
    }
    {
      SCOPED_TRACE("frames of every kind load inside a tab; the tab itself stays on the web");
      auto page = open(server.url("/frames"));
      if (!page) return Error("no frames tab");
      // Four frames report by message and the about:blank frame through its onload, so five
      // entries mean that every frame has run.
      EXPECT_TRUE(wait_until([&] { return run_in_page(page->view(), "return window.__frames.length;").text == "5"; },
                             std::chrono::seconds(10)));
      // Frames finish in no fixed order, hence the sort. The names are compared too, because a
      // count of five could also hold one kind twice and lack another.
      EXPECT_EQ(run_in_page(page->view(), "return window.__frames.slice().sort();").text,
                R"(["about","blob","data","http","srcdoc"])");
      // These are JavaScript expressions, not addresses: the first and last carry their own
      // quotes, while the blob address can only be made inside the page.
      for (const char* target :
           {"'data:text/html,<p>x</p>'", "URL.createObjectURL(new Blob(['<p>x</p>'], {type: 'text/html'}))",
            "'file:///etc/passwd'"}) {
        run_in_page(page->view(), std::string("location.href = ") + target + "; return null;");
        run_in_page(page->view(), "await new Promise(resolve => setTimeout(resolve, 300)); return null;");
        // A tab that had followed the link would have another path or no such page at all, so the
        // old path shows that the navigation was refused.
        EXPECT_EQ(run_in_page(page->view(), "return location.pathname;").text, "\"/frames\"") << target;
      }
    }
    {
      SCOPED_TRACE("a click whose handler calls window.open opens a foreground tab of the window");
      auto opener = open(server.url("/opener"));
      if (!opener) return Error("no opener tab");
      // Labels are "page-" followed by the tab's id, so dropping five characters turns "page-7"
      // into "7".
      const std::string opener_id = opener->label().substr(5);
      // Relative and absolute addresses, with and without a window name.
      const std::vector<std::pair<std::string, std::string>> cases = {
          {"['/b', '_blank']", server.url("/b")},
          {"['/c']", server.url("/c")},
          {"['" + server.url("/b") + "', 'named']", server.url("/b")},
          {"['" + server.url("/c") + "']", server.url("/c")},
      };
      // Each target is the source of an array that the page splits into address and name. With
      // ['/c'] the name is undefined and the page calls window.open with one argument; with ['/b',
      // '_blank'] it passes both.
      for (const auto& [target, url] : cases) {
        SCOPED_TRACE(target);
        const auto before = tab_ids();
        // The tab opened by the case before is now the active one, so the opener has to be brought
        // back before it can be clicked.
        EXPECT_TRUE(show_only(opener_id));
        run_in_page(opener->view(), "window.__targets.push(" + target + "); return null;");
        // A view just shown again may miss the first click: the person clicks again.
        const auto handled = [&] { return run_in_page(opener->view(), "return window.__targets.length;").text == "0"; };
        // The queue is looked at before each click, so a click that arrived is not repeated. A
        // further one would find the queue empty, and the handler would throw while taking the
        // array apart.
        for (int attempt = 0; attempt < 3 && !handled(); ++attempt) {
          EXPECT_TRUE(testing_support::click_in_widget(opener->widget(), 200, 200));
          wait_until(handled, std::chrono::seconds(3));
        }
        EXPECT_TRUE(wait_until([&] { return tab_ids().size() == before.size() + 1; }, std::chrono::seconds(10)));
        // The page gets null from window.open, so it holds no handle on the new tab. String(null)
        // makes that the text null, and the JSON result adds the quotes.
        EXPECT_EQ(run_in_page(opener->view(), "return window.__opened;").text, "\"null\"");
        const auto tabs = **state.tabs->lock();
        // The new tab is found by an id that was not there before, so the check does not depend on
        // where in the list it was put.
        const auto made_at = std::find_if(tabs.begin(), tabs.end(), [&](const auto& tab) {
          return std::find(before.begin(), before.end(), tab.id) == before.end();
        });
        // The size check above has already reported the failure; going on would read past the end
        // of the list.
        if (made_at == tabs.end()) continue;
        const auto& made = *made_at;
        EXPECT_TRUE(made.active);
        EXPECT_EQ(made.window_label, "main");
        EXPECT_EQ(made.url, url);
      }
    }
    {
      SCOPED_TRACE("an address that cannot load shows a page with words on it");
      // One port has just been given back by closed_port and the other is fixed. Both entries are
      // made std::string because a braced list in a for loop needs a single type.
      for (const std::string& url : {"http://127.0.0.1:" + std::to_string(closed_port()) + "/", std::string("http://127.0.0.1:9/")}) {
        SCOPED_TRACE(url);
        auto page = open(url);
        if (!page) return Error("no tab for " + url);
        std::string text;
        // The text is JSON with its quotes, so an empty or absent body gives two characters. More
        // than 20 means that there are real words to read.
        EXPECT_TRUE(wait_until([&] {
          text = run_in_page(page->view(), "return document.body ? document.body.innerText.trim() : '';").text;
          return text.size() > 20;
        }, std::chrono::seconds(10))) << text;
        // The words must name the host that failed, and the tab must keep the address asked for
        // instead of one belonging to the error page.
        EXPECT_NE(text.find("127.0.0.1"), std::string::npos) << text;
        EXPECT_EQ(page->url(), url);
      }
    }
    {
      SCOPED_TRACE("the UI's own questions carry the window's title; a website's do not become the shell's");
      // A dialog holds the page's script until it is answered.
      (void)ui->evaluate_script("window.__answer = confirm('Clear everything?');", ScriptWorld::kPage);
      EXPECT_TRUE(wait_until([] { return open_message_boxes().size() == 1; }, std::chrono::seconds(10)));
      const auto boxes = open_message_boxes();
      // With no box open, front() would be undefined, so the answer is given only when exactly one
      // is there.
      if (boxes.size() == 1) {
        auto window = std::static_pointer_cast<GtkWindowImpl>(shell.window("main"));
        EXPECT_STREQ(gtk_window_get_title(boxes.front()), gtk_window_get_title(window->native()));
        // Two empty titles would also be equal, so the comparison above needs this check to mean
        // anything.
        EXPECT_STRNE(gtk_window_get_title(boxes.front()), "");
        gtk_dialog_response(GTK_DIALOG(boxes.front()), GTK_RESPONSE_OK);
        EXPECT_TRUE(wait_until([&] { return run_in_page(ui_view, "return window.__answer;").text == "true"; }));
      }
      (void)ui->evaluate_script("window.__answer = confirm('Again?');", ScriptWorld::kPage);
      EXPECT_TRUE(wait_until([] { return open_message_boxes().size() == 1; }, std::chrono::seconds(10)));
      // Closing the box without choosing a button has to count as a refusal, so confirm returns
      // false here where the OK response gave true.
      for (GtkWindow* box : open_message_boxes()) gtk_window_close(box);
      EXPECT_TRUE(wait_until([&] { return run_in_page(ui_view, "return window.__answer;").text == "false"; }));

      auto page = open(server.url("/b"));
      if (!page) return Error("no tab for a website dialog");
      (void)page->evaluate_script("alert('from the site');", ScriptWorld::kPage);
      // The condition never holds, so this waits out the full half second and gives a box from the
      // site time to appear before the list is checked.
      wait_until([] { return false; }, std::chrono::milliseconds(500));
      EXPECT_TRUE(open_message_boxes().empty());
    }
    {
      SCOPED_TRACE("page areas far beyond the window are drawn at the window's size");
      auto window = std::static_pointer_cast<GtkWindowImpl>(shell.window("main"));
      GtkWidget* native = GTK_WIDGET(window->native());
      // The last width is still a finite double but far beyond what an int or a float can hold, so
      // the sizes must be limited before they reach the widgets.
      for (const char* bounds : {"{x: 0, y: 0, width: 40000, height: 40000}",
                                 "{x: 0, y: 0, width: 100000, height: 100000}",
                                 "{x: 0, y: 0, width: 1e308, height: 600}"}) {
        SCOPED_TRACE(bounds);
        EXPECT_EQ(invoke("set_view_bounds", bounds), R"({"ok":true,"value":null})");
        // A new tab is made for each area, so a fresh webview is placed with these bounds and not
        // only an existing one moved.
        const std::string made = invoke("create_tab", "{}");
        EXPECT_TRUE(made.starts_with(R"({"ok":true)")) << made;
        const std::string active = run_in_page(ui_view,
                                               "return (await window.__ZELO_SHELL__.invoke('get_browser_state'))"
                                               ".tabs.find(t => t.active).id;")
                                       .text;
        // The id arrives as a JSON string, so its first and last characters are quotes and are cut
        // off before the label is built.
        auto view = gtk_webview(shell, "page-" + active.substr(1, active.size() - 2));
        if (!view) return Error("no new tab");
        EXPECT_TRUE(wait_until([&] { return gtk_widget_get_mapped(view->widget()); }));
        wait_until([] { return false; }, std::chrono::milliseconds(700));  // frames are drawn
        EXPECT_LE(gtk_widget_get_width(view->widget()), gtk_widget_get_width(native));
        EXPECT_LE(gtk_widget_get_height(view->widget()), gtk_widget_get_height(native));
      }
      EXPECT_EQ(invoke("set_view_bounds", "{x: 220, y: 64, width: 980, height: 736}"), R"({"ok":true,"value":null})");
      // A small sum is enough to show that the UI page still runs scripts and answers after the
      // huge areas.
      EXPECT_EQ(run_in_page(ui_view, "return 1 + 1;").text, "2");
    }
    (void)shell.window("main")->close();
    return {};
  });
  ASSERT_TRUE(ran.ok()) << ran.message();
  EXPECT_TRUE(checked);
  // Flatpak puts this file at the root of its sandboxes, so its absence shows that the test ran
  // outside one.
  EXPECT_FALSE(std::filesystem::exists("/.flatpak-info"));
}

}  // namespace
}  // namespace zelo::shell::gtk

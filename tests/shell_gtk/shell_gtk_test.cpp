// The GTK shell with the real WebKit and the real front end: command calls
// from the UI page through the script-message IPC, bad calls, events as data,
// the trusted UI staying on the application's origin, the content security
// policy, child webviews and the hand-off to the main loop.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser_state/browser_state.h"
#include "config/app_context.h"
#include "json/value.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// Calls a command through the page bridge; the JSON of {ok, value|error}.
std::string invoke(WebKitWebView* view, const std::string& command, const std::string& args) {
  // Both strings are pasted into the script as source, so a command name brings its own quotes:
  // "'get_browser_state'" and "{}" become invoke('get_browser_state', {}). A refused call is
  // caught in the page and comes back as {ok: false}; outcome.ok is false when the script itself
  // fails, for instance when args does not parse.
  PageOutcome outcome = run_in_page(
      view, "try { return {ok: true, value: await window.__ZELO_SHELL__.invoke(" + command + ", " +
                args + ")}; } catch (error) { return {ok: false, error: error}; }");
  EXPECT_TRUE(outcome.ok) << outcome.text;
  return outcome.text;
}

class GtkShellTest : public testing_support::OwnHomeTest {};

// One application run serves all the blocks, which share one window, one UI page and one browser
// state, so their order matters: the waiting pages must be made before the UI has loaded, and the
// window is closed last. Inside the callback a hopeless step returns an Error, because the ASSERT
// macros of gtest work only in functions that return void.
TEST_F(GtkShellTest, OneApplicationRun) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  // Also the name of the application's folder under the data directory, which app_data_directory
  // is checked against further down.
  context.identifier = "io.zelobrowser.ShellTest";
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));
  std::vector<WindowEvent> window_events;
  // The vector lives outside the callback because the window's destruction is looked up in it
  // after run has returned.
  shell.add_window_listener([&](const WindowEvent& event) { window_events.push_back(event); });

  char program[] = "zelo_shell_gtk_tests";
  char* argv[] = {program, nullptr};
  bool checked = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    checked = true;
    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    if (!ui) return Error("no UI webview");
    WebKitWebView* view = ui->view();
    // Made before the UI has loaded: one page waits for it, the other is
    // sent elsewhere while it waits.
    constexpr const char* kWaitedPage = "data:text/plain,waited";
    constexpr const char* kInsteadPage = "data:text/plain,instead";
    // Both pages are made with the same address; if they end on different ones, that is the work
    // of the navigate call on the second.
    auto waiting = shell.window("main")->create_child_webview(
        {.label = "page-shell-waiting", .url = kWaitedPage, .bounds = {0, 0, 10, 10}, .focus = false,
         .load_after_window_ui = true});
    auto sent_elsewhere = shell.window("main")->create_child_webview(
        {.label = "page-shell-sent-elsewhere", .url = kWaitedPage, .bounds = {0, 0, 10, 10}, .focus = false,
         .load_after_window_ui = true});
    if (!waiting.ok() || !sent_elsewhere.ok()) return Error("no waiting child webviews");
    // No load has been asked of the view yet: creating the page has kept the address back.
    EXPECT_EQ(webkit_web_view_get_uri(std::static_pointer_cast<GtkWebviewImpl>(*waiting)->view()), nullptr);
    // The page is still waiting. The new address must take the place of the kept one, and not be
    // followed by it when the wait ends.
    EXPECT_TRUE((*sent_elsewhere)->navigate(kInsteadPage).ok());

    bool loaded = false;
    // The loop below does not block, so the deadline is looked at even when no event arrives. If
    // it passes, the address check after the loop reports the failure.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!loaded && std::chrono::steady_clock::now() < deadline) {
      g_main_context_iteration(nullptr, FALSE);
      // Before its first load a view is not loading either, so the address must be set as well.
      loaded = !webkit_web_view_is_loading(view) && !ui->url().empty();
    }
    EXPECT_EQ(ui->url(), "zelo://app/index.html");
    {
      SCOPED_TRACE("pages that wait for the UI load once it has loaded");
      // The same double condition as for the UI: not loading, and an address that shows a load has
      // taken place.
      auto settled = [](const std::shared_ptr<Webview>& page) {
        return !webkit_web_view_is_loading(std::static_pointer_cast<GtkWebviewImpl>(page)->view()) &&
               !page->url().empty();
      };
      EXPECT_TRUE(wait_until([&] { return settled(*waiting) && settled(*sent_elsewhere); }));
      // Further turns after both pages have settled, so that a late load of the address that was
      // replaced would still show in the checks below.
      for (int i = 0; i < 200; ++i) g_main_context_iteration(nullptr, FALSE);
      EXPECT_EQ((*waiting)->url(), kWaitedPage);
      EXPECT_EQ((*sent_elsewhere)->url(), kInsteadPage);
      (void)(*waiting)->close();
      (void)(*sent_elsewhere)->close();
    }
    // Waits up to about three seconds, 3000 turns of a millisecond, and stops as soon as a window
    // has the focus.
    for (int i = 0; i < 3000 && shell.focused_window() == nullptr; ++i) {
      g_main_context_iteration(nullptr, FALSE);
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // A presented window takes the focus (Xvfb gives it without a window
    // manager), and the listeners hear of it from the main loop.
    EXPECT_EQ(shell.focused_window(), shell.window("main"));
    // focused_window can be right before the listeners have been told, so the loop gets some turns
    // to deliver the event.
    for (int i = 0; i < 100; ++i) g_main_context_iteration(nullptr, FALSE);
    EXPECT_TRUE(std::any_of(window_events.begin(), window_events.end(), [](const WindowEvent& event) {
      return event.kind == WindowEvent::Kind::kFocused && event.label == "main";
    }));
    auto data = shell.app_data_directory();
    // A failed result is compared as an empty path, so it fails the check instead of being read
    // for a value it does not have.
    EXPECT_EQ(data.ok() ? data.value() : std::filesystem::path(), data_dir() / "io.zelobrowser.ShellTest");
    // run_in_page gives the result as JSON text, which is why a string comes back with its quotes
    // and a boolean as the bare word.
    EXPECT_EQ(run_in_page(view, "return window.__ZELO_SHELL__.windowLabel;").text, "\"main\"");
    // The element is part of the front end's own document, so finding it tells a real page from an
    // empty or an error one.
    EXPECT_EQ(run_in_page(view, "return document.getElementById('root') !== null;").text, "true");
    // The application's own scheme must count as a secure context with a real origin, or storage
    // would not work there. The value is written and read back in one script.
    EXPECT_EQ(run_in_page(view,
                          "localStorage.setItem('browser.test', 'kept');"
                          "return [window.isSecureContext, location.origin, localStorage.getItem('browser.test')];")
                  .text,
              R"([true,"zelo://app","kept"])");

    {
      SCOPED_TRACE("a command and its answer through the real IPC");
      // The answer is compared as text, so the order of the keys counts too. No tab has been added
      // to the browser state at this point.
      EXPECT_EQ(invoke(view, "'get_browser_state'", "{}"),
                R"({"ok":true,"value":{"tabs":[],"activeTabId":""}})");
      EXPECT_EQ(invoke(view, "'take_launch_request'", "{}"), R"({"ok":true,"value":null})");
      // A task command answers from a worker thread.
      const std::string from_task = invoke(view, "'set_filtering_enabled'", "{enabled: true}");
      // Only the start of the answer is compared: the command must fail with a text, but the
      // wording is left open and printed if the check fails.
      EXPECT_TRUE(from_task.starts_with(R"({"ok":false,"error":")")) << from_task;
    }
    {
      SCOPED_TRACE("bad calls get their error and the browser goes on");
      // The two names are refused at different stages: this one by the permission check, the next
      // one gets past that check and then has no command behind it.
      EXPECT_EQ(invoke(view, "'no_such_command'", "{}"),
                R"({"ok":false,"error":"Command no_such_command not allowed by ACL"})");
      EXPECT_EQ(invoke(view, "'session_test_phase'", "{}"),
                R"({"ok":false,"error":"Command session_test_phase not found"})");
      // The arguments must be an object; a bare number is valid JSON and must still be answered
      // with an error.
      const std::string not_object = invoke(view, "'search_history'", "5");
      EXPECT_TRUE(not_object.starts_with(R"({"ok":false,"error":")")) << not_object;
      // An object that holds itself cannot be written as JSON. The function is called on the spot,
      // so that the whole thing is one expression that can stand as an argument. The page must get
      // an error with the command's name, not a call that stays open.
      const std::string cyclic =
          invoke(view, "'get_browser_state'", "(() => { const o = {}; o.self = o; return o; })()");
      EXPECT_EQ(cyclic, R"({"ok":false,"error":"The arguments of get_browser_state are not JSON"})");
      // An error reaches the page as it was, whatever characters it holds.
      EXPECT_EQ(run_in_page(view,
                            R"(const name = 'odd "name" \\ \n\t\u0001\u2028\u2029';
                               try { await window.__ZELO_SHELL__.invoke(name, {}); return 'answered'; }
                               catch (error) { return error === `Command ${name} not allowed by ACL` ? 'intact' : error; })")
                    .text,
                R"("intact")");
      // An argument of 10 MiB. Either outcome is accepted as long as an answer comes, and a
      // failure prints just the first 200 characters of it.
      const std::string big = invoke(view, "'get_browser_state'", "{ blob: 'x'.repeat(10 * 1024 * 1024) }");
      EXPECT_TRUE(big.starts_with(R"({"ok":)")) << big.substr(0, 200);
      // The same small call as at the start, with the same answer, shows that the large one has
      // not broken the channel.
      EXPECT_EQ(invoke(view, "'get_browser_state'", "{}"),
                R"({"ok":true,"value":{"tabs":[],"activeTabId":""}})");
    }
    {
      SCOPED_TRACE("only the top frame's bridge may call: it alone holds the secret");
      // The UI page posts to the handler itself; a frame inside it reaches
      // the handler too, but has no bridge and no secret.
      EXPECT_EQ(run_in_page(view,
                            "const frame = document.createElement('iframe');"
                            "document.body.appendChild(frame);"
                            "await new Promise(resolve => setTimeout(resolve, 100));"
                            "const reachable = (w) => w.webkit?.messageHandlers?.zelo !== undefined;"
                            "const seen = [reachable(window), reachable(frame.contentWindow),"
                            "              frame.contentWindow.__ZELO_SHELL__ === undefined];"
                            "frame.remove();"
                            "return seen;")
                    .text,
                "[true,true,true]");
      // What the shell answers whatever else posts in the page's world.
      const auto post_in_page_world = [&](const std::string& message) {
        // The message is pasted in as a JavaScript expression, so a string needs its own quotes
        // and a number or an object can be sent too. The handler answers with JSON text, which is
        // parsed here and written out again by run_in_page.
        return run_in_page(view,
                           "return JSON.parse(await window.webkit.messageHandlers.zelo.postMessage(" +
                               message + "));")
            .text;
      };
      // The text is made of a first field for the secret, the word json, the length of the
      // command's name, the name and then the arguments: "get_browser_state" has 17 characters and
      // "{}" follows it. Here the first field is empty, in the next call it is wrong; both get the
      // refusal that a forbidden command gets, which says nothing of the secret.
      EXPECT_EQ(post_in_page_world("',json,17:get_browser_state{}'"),
                R"({"ok":false,"error":"Command get_browser_state not allowed by ACL"})");
      EXPECT_EQ(post_in_page_world("'guess,json,17:get_browser_state{}'"),
                R"({"ok":false,"error":"Command get_browser_state not allowed by ACL"})");
      // A message that is not a string is turned down before any command is looked for, be it a
      // number or, as in the next check, an object with sensible fields.
      EXPECT_EQ(post_in_page_world("42"), R"({"ok":false,"error":"The message is not a command call"})");
      EXPECT_EQ(post_in_page_world("{command: 'get_browser_state', args: '{}'}"),
                R"({"ok":false,"error":"The message is not a command call"})");
      // The length is true, 300 characters and then the two of the arguments, so it is the size of
      // the name that is refused and not a count that runs past the end.
      EXPECT_EQ(post_in_page_world("',json,300:' + 'x'.repeat(300) + '{}'"),
                R"({"ok":false,"error":"The message is not a command call"})");
    }
    {
      SCOPED_TRACE("events reach the page as data");
      // listen is awaited, so the listener is in place before the event is sent.
      run_in_page(view,
                  "window.__received = [];"
                  "await window.__ZELO_SHELL__.listen('browser://launch-request',"
                  "  event => window.__received.push(event));");
      const std::string payload = R"({"url":"https://x.test/?q=</script>'\"\u2028","private":true})";
      EXPECT_TRUE(shell.emit_to("main", "browser://launch-request", payload).ok());
      // An event for a label that no webview has is reported as an error, not dropped silently.
      EXPECT_FALSE(shell.emit_to("no-such-webview", "browser://launch-request", "null").ok());
      bool arrived = false;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      while (!arrived && std::chrono::steady_clock::now() < until) {
        // Waits for exactly one event. If it were delivered twice the loop could run to its
        // deadline, and the comparison below would fail.
        arrived = run_in_page(view, "return window.__received.length;").text == "1";
      }
      std::string as_parsed = payload;
      // The page's copy is written as JSON anew, with U+2028 as the character itself, so the six
      // characters of the escape are replaced by it. The escaped quote stays as it was.
      as_parsed.replace(as_parsed.find("\\u2028"), 6, "\u2028");
      EXPECT_EQ(run_in_page(view, "return window.__received;").text,
                R"([{"event":"browser://launch-request","payload":)" + as_parsed + "}]");
    }
    {
      SCOPED_TRACE("a state the page has not been handed yet gives way to a newer one, in its place");
      // A page slow to take its events: each tab list holds it for 20 ms.
      run_in_page(view,
                  "window.__heard = [];"
                  "await window.__ZELO_SHELL__.listen('zelo-test://tabs', event => {"
                  "  window.__heard.push('tabs ' + event.payload.n);"
                  "  const end = performance.now() + 20; while (performance.now() < end) {}"
                  "});"
                  "await window.__ZELO_SHELL__.listen('browser://open-settings',"
                  "  event => window.__heard.push('settings ' + event.payload.n));");
      // At 20 ms each, 200 lists would hold the page for four seconds if it had to take them one
      // by one, so they pile up behind it and can be replaced.
      for (int n = 1; n <= 200; ++n) {
        EXPECT_TRUE(shell.emit_latest_to("main", "zelo-test://tabs", "{\"n\":" + std::to_string(n) + "}").ok());
        // Sent the ordinary way between list 100 and list 101, to see that replacing lists does
        // not move or lose other events.
        if (n == 100) {
          EXPECT_TRUE(shell.emit_to("main", "browser://open-settings", "{\"n\":100}").ok());
        }
      }
      std::string heard;
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
      // Both marks are waited for, as the event and the last list may arrive in either order: a
      // newer list takes the place of an older one that was queued before the event.
      while ((heard.find("tabs 200") == std::string::npos || heard.find("settings") == std::string::npos) &&
             std::chrono::steady_clock::now() < until) {
        heard = run_in_page(view, "return window.__heard;").text;
      }
      // The page heard the latest list, far fewer lists than were sent, in
      // the order sent; and the event sent between two lists came after a
      // list at least as new as the one before it.
      std::vector<std::string> heard_lists;
      // Text that is not an array leaves the vector empty; last_list then stays 0 and the check
      // for 200 fails, so a broken answer cannot pass.
      if (auto parsed = json::parse_value(heard); parsed && parsed->is_array()) {
        for (const auto& entry : parsed->as_array()) {
          if (entry.is_string()) heard_lists.push_back(entry.as_string());
        }
      }
      // The limit counts the settings entry along with the lists.
      EXPECT_LT(heard_lists.size(), 20u) << heard;
      int last_list = 0;
      // The start value is below the 100 asked for at the end, so an event that was never heard
      // fails that check.
      int lists_before_settings = -1;
      for (const std::string& entry : heard_lists) {
        if (entry.starts_with("tabs ")) {
          // "tabs " has five characters, so "tabs 137" gives 137. The numbers must rise strictly:
          // a list heard twice fails just as one out of order does.
          const int n = std::stoi(entry.substr(5));
          EXPECT_GT(n, last_list) << heard;
          last_list = n;
        } else {
          EXPECT_EQ(entry, "settings 100");
          // Keeps the newest list heard before the event. Hearing tabs 1, tabs 100, settings 100,
          // tabs 200 gives 100. If list 200 has taken the place of list 100 in the queue, the
          // event comes after it and this is 200, which is right as well.
          lists_before_settings = last_list;
        }
      }
      EXPECT_EQ(last_list, 200) << heard;
      EXPECT_GE(lists_before_settings, 100) << heard;
    }
    {
      SCOPED_TRACE("the page hears that its window was resized");
      // The listener is awaited before the resize, or the one change could go by unheard.
      run_in_page(view,
                  "window.__resized = 0;"
                  "await window.__ZELO_SHELL__.onWindowMovedOrResized(() => { window.__resized += 1; });");
      // On a window already shown, GTK 4 takes a new default size as a request to resize it.
      gtk_window_set_default_size(std::static_pointer_cast<GtkWindowImpl>(shell.window("main"))->native(),
                                  1100, 760);
      std::string resized = "0";
      const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
      // Any count other than 0 ends the wait, because one resize may be reported in several steps.
      while (resized == "0" && std::chrono::steady_clock::now() < until) {
        resized = run_in_page(view, "return window.__resized;").text;
      }
      EXPECT_NE(resized, "0");
    }
    {
      SCOPED_TRACE("the trusted UI stays on the application's origin");
      // Names under .invalid are reserved and never resolve, so the test does not depend on the
      // network. The script returns before a navigation could take its page away.
      run_in_page(view, "location.href = 'https://example.invalid/'; return null;");
      // Half a second for a navigation to take hold. That this second script gets its answer also
      // shows that the page is still there.
      run_in_page(view, "await new Promise(resolve => setTimeout(resolve, 500)); return null;");
      EXPECT_EQ(ui->url(), "zelo://app/index.html");
      // The page's own view of its address is asked as well as the shell's, since the two could
      // differ after a navigation that was stopped halfway.
      EXPECT_EQ(run_in_page(view, "return location.href;").text, "\"zelo://app/index.html\"");
    }
    {
      SCOPED_TRACE("the page's policy forbids inline scripts; the bridge runs");
      // The policy is read from the response for the page itself, so this is what WebKit is really
      // given and not a setting.
      const std::string policy = run_in_page(view,
                                             "const response = await fetch('/index.html');"
                                             "return response.headers.get('Content-Security-Policy');")
                                     .text;
      // Only the beginnings of the hash and the nonce are looked for, so the check holds whatever
      // their values are.
      EXPECT_NE(policy.find("script-src 'self' 'sha256-"), std::string::npos) << policy;
      EXPECT_NE(policy.find("'nonce-"), std::string::npos) << policy;
      // An inline script that is allowed runs while it is being appended, so the flag can be read
      // in the very next statement: if it is undefined, the script was refused and not merely
      // late.
      EXPECT_EQ(run_in_page(view,
                            "const script = document.createElement('script');"
                            "script.textContent = 'window.__inline = 1';"
                            "document.body.appendChild(script);"
                            "return window.__inline === undefined;")
                    .text,
                "true");
      // A missing script falls back to the page under the script's type.
      EXPECT_EQ(run_in_page(view, "return (await fetch('/assets/missing.js')).headers.get('Content-Type');").text,
                "\"text/javascript\"");
    }
    {
      SCOPED_TRACE("the shell's functions over the same IPC");
      // The part before the bar names the group and the part after it the function. A function
      // without a result answers null.
      EXPECT_EQ(invoke(view, "'shell:window|set_title'", "{title: 'Elsewhere'}"),
                R"({"ok":true,"value":null})");
      EXPECT_EQ(shell.window("main")->title(), "Elsewhere");
      // The title is checked twice, in the shell's own record and on the native window, because
      // either could be changed without the other.
      EXPECT_STREQ(gtk_window_get_title(std::static_pointer_cast<GtkWindowImpl>(shell.window("main"))->native()),
                   "Elsewhere");
    }
    {
      SCOPED_TRACE("child webviews above the UI");
      std::vector<std::string> titles;
      WebviewHooks hooks;
      // The hook writes to a vector of this block by reference, so the child has to be closed
      // before the block ends.
      hooks.title_changed = [&](Webview&, const std::string& title) { titles.push_back(title); };
      // One script for each world, each setting a global that the other world must not see.
      auto made = shell.window("main")->create_child_webview(
          {.label = "page-shell-child",
           .url = "data:text/html,<title>Child</title><p>child</p>",
           .bounds = {220, 64, 400, 300},
           .focus = false,
           .scripts = {{"window.__pageWorld = 'page';", ScriptWorld::kPage},
                       {"window.__isolatedWorld = 'isolated';", ScriptWorld::kIsolated}},
           .hooks = hooks});
      if (!made.ok()) return Error("no child webview: " + made.message());
      // A label finds a webview in the whole shell, so a second one with the same label is refused
      // while the first is open.
      EXPECT_FALSE(shell.window("main")
                       ->create_child_webview({.label = "page-shell-child", .url = "about:blank",
                                               .bounds = {0, 0, 10, 10}})
                       .ok());
      auto child = std::static_pointer_cast<GtkWebviewImpl>(made.value());
      auto evaluate = [&](const char* source, ScriptWorld world) {
        // Shared with the callback, so that an answer which comes late still has somewhere to be
        // written.
        auto pending = std::make_shared<Pending<std::string>>();
        child->evaluate_script_with_result(source, world, [pending](Result<std::string> value) {
          // An error is kept as text with a prefix, which lets one string carry both outcomes to
          // the checks.
          pending->value = value.ok() ? value.value() : "error: " + value.message();
          pending->done = true;
        });
        iterate_until(pending->done);
        return pending->value;
      };
      // The value of the expression comes back as JSON text, so the number 42 arrives as the
      // string "42".
      EXPECT_EQ(evaluate("6 * 7", ScriptWorld::kIsolated), "42");
      // The title comes through its own notification and may arrive after the script's answer, so
      // it is waited for separately, for about two seconds at most.
      for (int i = 0; i < 2000 && titles.empty(); ++i) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // The whole vector is compared, so a title reported twice would fail too.
      EXPECT_EQ(titles, std::vector<std::string>{"Child"});
      // Each world sees its own global and finds the other's undefined, which shows both that the
      // scripts ran and that the worlds are apart.
      EXPECT_EQ(evaluate("[window.__pageWorld, window.__isolatedWorld === undefined]", ScriptWorld::kPage),
                R"(["page",true])");
      EXPECT_EQ(evaluate("[window.__isolatedWorld, window.__pageWorld === undefined]", ScriptWorld::kIsolated),
                R"(["isolated",true])");
      // undefined has no JSON form, so it must come back as an error and not as an empty answer.
      EXPECT_TRUE(evaluate("undefined", ScriptWorld::kPage).starts_with("error: "));
      // A website tab's own calls are checked against the tab's grants: a
      // data: document is no http(s) page.
      auto page_reply = std::make_shared<Pending<std::string>>();
      // Called on WebKit directly because the bridge's answer is a promise, which this function
      // waits for. The length of -1 means that the source ends at its null character, and no world
      // name means the page's own world. Either path of the script returns a string.
      webkit_web_view_call_async_javascript_function(
          child->view(),
          "try { await window.__ZELO_SHELL__.invoke('focus_browser_tab', {}); return 'ok'; }"
          " catch (error) { return error; }",
          -1, nullptr, nullptr, nullptr, nullptr,
          +[](GObject* source, GAsyncResult* result, gpointer data) {
            // WebKit takes a plain C function, so the lambda can capture nothing and the shared
            // state travels through the data pointer. It is taken back here, and the local
            // variable keeps it alive to the end of the callback.
            const auto reply = take_pending<std::string>(data);
            JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
                WEBKIT_WEB_VIEW(source), result, nullptr);
            // A failed call gives no value. The text then stays empty and fails the comparison,
            // while done is set all the same so that the wait ends.
            if (value != nullptr) {
              // The caller owns both the text and the value: the text is released with g_free, the
              // value with g_object_unref.
              char* text = jsc_value_to_string(value);
              reply->value = text;
              g_free(text);
              g_object_unref(value);
            }
            reply->done = true;
          },
          hold_pending(page_reply));
      iterate_until(page_reply->done);
      EXPECT_EQ(page_reply->value, "Command focus_browser_tab not allowed by ACL");
      EXPECT_TRUE(child->set_bounds({300, 100, 200, 150}).ok());
      // The overlay places the child at its next layout.
      graphene_rect_t placed{};
      // The position is measured against the UI's widget. The loop stops once x and width are
      // right, and the four checks after it compare the whole rectangle with room for rounding. If
      // the layout never comes, they fail after about five seconds.
      for (int i = 0; i < 5000; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        if (gtk_widget_compute_bounds(child->widget(), ui->widget(), &placed) &&
            placed.origin.x == 300 && placed.size.width == 200) {
          break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      EXPECT_NEAR(placed.origin.x, 300, 0.5);
      EXPECT_NEAR(placed.origin.y, 100, 0.5);
      EXPECT_NEAR(placed.size.width, 200, 0.5);
      EXPECT_NEAR(placed.size.height, 150, 0.5);
      // A rectangle without width is refused with an error, although its height is fine.
      EXPECT_FALSE(child->set_bounds({0, 0, 0, 10}).ok());
      EXPECT_TRUE(child->close().ok());
      // Closing takes the label out of the shell's lookup at once, with no turn of the loop in
      // between.
      EXPECT_EQ(shell.webview("page-shell-child"), nullptr);
      // The front end opens a tab of its own at start; the closed child is gone.
      const auto children = shell.window("main")->child_webviews();
      EXPECT_TRUE(std::none_of(children.begin(), children.end(),
                               [](const auto& each) { return each->label() == "page-shell-child"; }));
    }
    {
      SCOPED_TRACE("the native menu bar");
      // The listener stays installed after this block: it owns what it fills.
      auto chosen = std::make_shared<std::vector<std::string>>();
      shell.add_menu_listener([chosen](const std::string& id) { chosen->push_back(id); });
      using Kind = MenuItem::Kind;
      // The positions matter: the separator counts as a child, so the check item is children[3] of
      // the first menu, which is how it is read back below.
      std::vector<MenuItem> bar{
          {.kind = Kind::kSubmenu, .id = "view-menu", .text = "View",
           .children = {{.kind = Kind::kItem, .id = "open_settings", .text = "Settings…",
                         .accelerator = "CmdOrCtrl+,"},
                        {.kind = Kind::kItem, .id = "disabled-item", .text = "Off", .enabled = false},
                        {.kind = Kind::kSeparator},
                        {.kind = Kind::kCheck, .id = "tab-position-left", .text = "Left"},
                        {.kind = Kind::kCopy, .text = "Copy"},
                        {.kind = Kind::kQuit, .text = "Quit"}}},
          {.kind = Kind::kSubmenu, .id = "history-menu", .text = "History"},
      };
      EXPECT_TRUE(shell.set_menu_bar(bar).ok());
      GApplication* application = g_application_get_default();
      GMenuModel* model = gtk_application_get_menubar(GTK_APPLICATION(application));
      // The calls that follow would all need the model, so the test stops here instead of going on
      // with a null one.
      if (model == nullptr) return Error("no menu bar model");
      EXPECT_EQ(g_menu_model_get_n_items(model), 2);
      // The accelerator "CmdOrCtrl+," must have reached GTK as <Control>comma and be bound to
      // exactly one action: a first entry, then the null that ends the list.
      gchar** actions = gtk_application_get_actions_for_accel(GTK_APPLICATION(application),
                                                               "<Control>comma");
      EXPECT_TRUE(actions != nullptr && actions[0] != nullptr && actions[1] == nullptr);
      if (actions != nullptr && actions[0] != nullptr) {
        // GTK gives the name with its group, as in "app.name". The application's own action group
        // knows it without the prefix, so the four characters are cut off before it is activated.
        std::string name = actions[0];
        EXPECT_TRUE(name.starts_with("app.")) << name;
        g_action_group_activate_action(G_ACTION_GROUP(application), name.substr(4).c_str(), nullptr);
      }
      // The list belongs to the caller. name holds a copy, so the list can go once the action has
      // been activated.
      g_strfreev(actions);
      // Checking works for an item of the check kind and shows in the shell's copy of the menu
      // bar. The plain item "open_settings" has no such state and is refused.
      EXPECT_TRUE(shell.set_menu_item_checked("tab-position-left", true).ok());
      EXPECT_TRUE(shell.menu_bar()[0].children[3].checked);
      EXPECT_FALSE(shell.set_menu_item_checked("open_settings", true).ok());
      // The submenu was installed without children and gets its item here, while the bar stays in
      // place. An id that no submenu has is an error, as the next call shows.
      EXPECT_TRUE(shell.set_submenu_items(
                           "history-menu", {{.kind = Kind::kItem, .id = "history-1", .text = "a_b"}})
                      .ok());
      EXPECT_FALSE(shell.set_submenu_items("no-menu", {}).ok());
      EXPECT_EQ(shell.menu_bar()[1].children.size(), 1u);
      // The one activation above has given one entry; changing the check mark and the submenu's
      // items must not count as choosing.
      EXPECT_EQ(*chosen, std::vector<std::string>{"open_settings"});

      // Modifiers go into angle brackets and a single letter becomes lower case, as GTK writes
      // them: the N of Ctrl+Shift+N turns into n.
      EXPECT_EQ(gtk_accelerator("CmdOrCtrl+Shift+N"), "<Control><Shift>n");
      EXPECT_EQ(gtk_accelerator("Alt+Left"), "<Alt>Left");
      EXPECT_EQ(gtk_accelerator("Ctrl+PageDown"), "<Control>Page_Down");
      // The plus sign separates the parts of an accelerator, so the key itself is spelled out as a
      // word.
      EXPECT_EQ(gtk_accelerator("CmdOrCtrl+Plus"), "<Control>plus");
      EXPECT_EQ(gtk_accelerator("CmdOrCtrl+="), "<Control>equal");
      EXPECT_EQ(gtk_accelerator("F5"), "F5");
      // Unknown modifiers or keys give an empty string, not a half-translated accelerator.
      EXPECT_EQ(gtk_accelerator("Hyper+Nope"), "");
      // GTK reads a single underscore in a label as the mark of a mnemonic and hides it; doubled,
      // it is shown as one underscore.
      EXPECT_EQ(menu_label("a_b"), "a__b");
    }
    {
      SCOPED_TRACE("pop-up menus answer the chosen item, or nothing when dismissed");
      auto window = std::static_pointer_cast<GtkWindowImpl>(shell.window("main"));
      GtkWidget* overlay = GTK_WIDGET(window->overlay());
      // popup_menu hands back no widget, so the open menu is looked for among the children of the
      // window's overlay. Null means that none is there.
      auto popover_of = [&]() -> GtkWidget* {
        for (GtkWidget* child = gtk_widget_get_first_child(overlay); child != nullptr;
             child = gtk_widget_get_next_sibling(child)) {
          if (GTK_IS_POPOVER_MENU(child)) return child;
        }
        return nullptr;
      };
      using Answers = std::vector<std::optional<std::string>>;
      auto answers = std::make_shared<Answers>();
      auto keep_answer = [answers](std::optional<std::string> id) { answers->push_back(id); };
      std::vector<PopupMenuItem> items{{"copy", "Copy"}, {"", ""}, {"paste", "Paste", false}};
      auto shown = [&] {
        // Waits until the menu is mapped and not merely created, for a second at most: 500 turns
        // of 2 ms. The result may be null, which the callers check.
        for (int i = 0; i < 500 && !(popover_of() != nullptr && gtk_widget_get_mapped(popover_of())); ++i) {
          g_main_context_iteration(nullptr, FALSE);
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return popover_of();
      };
      window->popup_menu(items, 40, 50, keep_answer);
      GtkWidget* popover = shown();
      EXPECT_NE(popover, nullptr);
      if (popover != nullptr) {
        // Does what a click on the item does: the action gets the item's id as its string
        // parameter, and then the menu closes.
        gtk_widget_activate_action(popover, "zelo-popup.choose", "s", "copy");
        gtk_popover_popdown(GTK_POPOVER(popover));
      }
      for (int i = 0; i < 100 && answers->empty(); ++i) g_main_context_iteration(nullptr, FALSE);
      // Closing after a choice must not count as a dismissal too, so the loop runs on to let a
      // second answer show itself before the vector is compared.
      for (int i = 0; i < 20; ++i) g_main_context_iteration(nullptr, FALSE);
      EXPECT_EQ(*answers, (Answers{"copy"}));

      window->popup_menu(items, 40, 50, keep_answer);
      // Closed without a choice, which must give an answer with no id; otherwise the caller would
      // wait for good.
      if (GtkWidget* second = shown()) gtk_popover_popdown(GTK_POPOVER(second));
      for (int i = 0; i < 100 && answers->size() < 2; ++i) g_main_context_iteration(nullptr, FALSE);
      EXPECT_EQ(*answers, (Answers{"copy", std::nullopt}));
      // The menu is also gone from the overlay once it has answered, so menus do not pile up
      // there.
      EXPECT_EQ(popover_of(), nullptr);
    }
    {
      SCOPED_TRACE("native file dialogs answer the chosen path, or nothing when cancelled");
      // The dialog is not handed out either, so it is searched for among the application's
      // top-level windows. A hidden chooser does not count as open.
      auto dialog_window = [] () -> GtkWidget* {
        GListModel* toplevels = gtk_window_get_toplevels();
        GtkWidget* found = nullptr;
        for (guint i = 0; i < g_list_model_get_n_items(toplevels) && found == nullptr; ++i) {
          auto* window = GTK_WIDGET(g_list_model_get_item(toplevels, i));
          if (GTK_IS_FILE_CHOOSER_DIALOG(window) && gtk_widget_get_visible(window)) found = window;
          // The list gives out a reference of its own for each item, which is dropped at once. The
          // returned pointer stays good because GTK itself holds a window while it is open.
          g_object_unref(window);
        }
        return found;
      };
      auto wait_dialog = [&] {
        GtkWidget* dialog = nullptr;
        // The dialog may appear only after some turns of the loop. After about five seconds this
        // gives up and returns null, which the callers report as a failure.
        for (int i = 0; i < 5000 && (dialog = dialog_window()) == nullptr; ++i) {
          g_main_context_iteration(nullptr, FALSE);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return dialog;
      };
      const std::filesystem::path chosen = data_dir() / "bookmarks.html";
      using Answers = std::vector<std::optional<std::vector<std::string>>>;
      auto answers = std::make_shared<Answers>();
      auto keep_answer = [answers](std::optional<std::vector<std::string>> paths) {
        answers->push_back(std::move(paths));
      };
      FileDialogOptions save_options{.title = "Export bookmarks",
                                     .default_path = chosen.string(),
                                     .filters = {{"HTML", {"html", "htm"}}}};
      shell.save_file_dialog("main", save_options, keep_answer);
      if (GtkWidget* dialog = wait_dialog()) {
        EXPECT_STREQ(gtk_window_get_title(GTK_WINDOW(dialog)), "Export bookmarks");
        // A file chooser reads its folder while the loop runs, so it gets at least half a second
        // to settle before its button is pressed.
        for (int i = 0; i < 500; ++i) {
          g_main_context_iteration(nullptr, FALSE);
          std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // The button itself is activated, so the chooser goes through its own handling of the name
        // as it would for a user.
        GtkWidget* save = gtk_dialog_get_widget_for_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
        EXPECT_NE(save, nullptr);
        if (save != nullptr) gtk_widget_activate(save);
      } else {
        ADD_FAILURE() << "no save dialog";
      }
      for (int i = 0; i < 10000 && answers->empty(); ++i) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A save dialog also answers with a list, here with the one path, which must be the default
      // path unchanged.
      EXPECT_EQ(*answers, (Answers{std::vector<std::string>{chosen.string()}}));

      shell.open_file_dialog("main", {.title = "Import bookmarks"}, keep_answer);
      if (GtkWidget* dialog = wait_dialog()) {
        // Cancelling needs nothing from the chooser's content, so the response is sent directly.
        gtk_dialog_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
      } else {
        ADD_FAILURE() << "no open dialog";
      }
      for (int i = 0; i < 10000 && answers->size() < 2; ++i) {
        g_main_context_iteration(nullptr, FALSE);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      // A cancelled dialog gives no value at all, which differs from an empty list of paths. The
      // first answer is still there unchanged, so each dialog has answered once.
      EXPECT_EQ(*answers, (Answers{std::vector<std::string>{chosen.string()}, std::nullopt}));
    }
    {
      SCOPED_TRACE("work from another thread runs on the main loop");
      bool ran_on_main = false;
      // Atomic because the worker writes it while this thread reads it. ran_on_main is a plain
      // bool, as it is meant to be written on this very thread.
      std::atomic<bool> worker_done = false;
      std::thread worker([&] {
        // This thread keeps turning the loop until the worker reports back. Joining straight away
        // would block the loop that has to run the work.
        shell.run_on_main([&] { ran_on_main = shell.is_main_thread(); });
        worker_done = true;
      });
      while (!worker_done) g_main_context_iteration(nullptr, FALSE);
      // The worker uses variables of this block by reference, so it must have ended before they go
      // out of scope.
      worker.join();
      EXPECT_TRUE(ran_on_main);
      EXPECT_TRUE(shell.is_main_thread());
    }

    // Left to the end, since the blocks above work on this window and its UI page. With the window
    // gone the application can finish and run returns.
    EXPECT_TRUE(shell.window("main")->close().ok());
    return {};
  });
  // Stops here if run failed, with its message, since the events could then tell little.
  ASSERT_TRUE(ran.ok()) << ran.message();
  EXPECT_TRUE(checked);
  // The event must have reached the listener by the time run returns, and for the window "main"
  // itself.
  bool destroyed = false;
  for (const WindowEvent& event : window_events) {
    if (event.kind == WindowEvent::Kind::kDestroyed && event.label == "main") destroyed = true;
  }
  EXPECT_TRUE(destroyed);
}

}  // namespace
}  // namespace zelo::shell::gtk

// A hostile web page cannot stall the browser with oversized command calls:
// a website tab sends 256 MB calls in a loop, through the page bridge and
// past it, from its top frame and from a frame of another origin, while a
// main-loop timer measures the longest pause.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "browser_state/browser_state.h"
#include "config/app_context.h"
#include "local_server.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalServer;

constexpr int kRounds = 2;

// The frame of another origin: on the parent's word it tries to reach the
// message handler and the relay with oversized text and reports what it saw.
constexpr const char* kFramePage = R"(<!doctype html><title>frame</title><script>
addEventListener("message", async (event) => {
  const big = "x".repeat(event.data.size);
  const handler = window.webkit?.messageHandlers?.zelo;
  const answered = await new Promise((resolve) => {
    addEventListener("zelo-shell-answer", () => resolve("answered"), {once: true});
    dispatchEvent(new CustomEvent("zelo-shell-call",
                                  {detail: "1,json,17:focus_browser_tab{\"blob\":\"" + big + "\"}"}));
    setTimeout(() => resolve("no answer"), 500);
  });
  parent.postMessage((handler === undefined ? "no handler" : "a handler") + ", " + answered, "*");
});
</script>)";

// The longest gap between two ticks of a main-loop timer while it runs.
class PauseMeter {
 public:
  // The timer gets its own heap copy of the shared pointer, deleted by the destroy callback when
  // the source is removed, so the state lives as long as either the meter or the source uses it.
  PauseMeter() : state_(std::make_shared<State>()) {
    state_->last = std::chrono::steady_clock::now();
    source_ = g_timeout_add_full(
        G_PRIORITY_DEFAULT, 5,
        +[](gpointer data) -> gboolean {
          auto& state = *static_cast<std::shared_ptr<State>*>(data);
          const auto now = std::chrono::steady_clock::now();
          // A blocked loop runs no tick, so a stall shows as the distance to the next one: ticks
          // at 5, 10 and 310 ms give a longest gap of 300 ms. Counting starts at construction, so
          // a stall before the first tick is included.
          state->longest = std::max(state->longest, now - state->last);
          state->last = now;
          return G_SOURCE_CONTINUE;
        },
        new std::shared_ptr<State>(state_),
        +[](gpointer data) { delete static_cast<std::shared_ptr<State>*>(data); });
  }
  ~PauseMeter() { g_source_remove(source_); }
  PauseMeter(const PauseMeter&) = delete;
  PauseMeter& operator=(const PauseMeter&) = delete;

  std::chrono::milliseconds longest() const {
    return std::chrono::duration_cast<std::chrono::milliseconds>(state_->longest);
  }

 private:
  struct State {
    std::chrono::steady_clock::time_point last;
    std::chrono::steady_clock::duration longest{};
  };
  std::shared_ptr<State> state_;
  guint source_ = 0;
};

class OversizedCall : public testing_support::OwnHomeTest {};

TEST_F(OversizedCall, AHostilePageCannotStallTheMainLoop) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  context.identifier = "io.zelobrowser.OversizedCallTest";
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));

  char program[] = "zelo_shell_gtk_oversized_call_tests";
  char* argv[] = {program, nullptr};
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    // Two servers, two origins: the page and, inside it, the frame.
    LocalServer frame_server(LocalServer::Pages{{"/", kFramePage}});
    // The frame's server has to exist first because its URL goes into the page's markup.
    LocalServer page_server(LocalServer::Pages{
        {"/", "<!doctype html><title>page</title><iframe src=\"" + frame_server.url("/") + "\"></iframe>"}});
    auto made = shell.window("main")->create_child_webview(
        {.label = "page-tab-1", .url = page_server.url("/"), .bounds = {0, 0, 400, 300}});
    if (!made.ok()) return Error("no website tab: " + made.message());
    auto page = std::static_pointer_cast<GtkWebviewImpl>(made.value());
    const auto loaded_by = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Not loading can also mean that loading has not begun, so the URL has to match as well.
    while ((webkit_web_view_is_loading(page->view()) || page->url() != page_server.url("/")) &&
           std::chrono::steady_clock::now() < loaded_by) {
      // Does not block when nothing is pending, so the deadline is checked even if no event
      // arrives.
      g_main_context_iteration(nullptr, FALSE);
    }
    // A load that ran out of time is reported here. ASSERT_EQ would not do, as it returns without
    // a value and this lambda has to return a Result.
    EXPECT_EQ(page->url(), page_server.url("/"));

    // Sets up the helpers that the cases call by name; the long text is built once, before a meter
    // runs. viaBridge gives back the thrown error as its reply. forged writes the call text
    // itself, with the name's length ahead of the name: for focus_browser_tab it sends
    // 7,json,17:focus_browser_tab and then the arguments. Of the answer it parses what follows the
    // first line break as JSON and takes the error field. inFrame sends only the size, and the
    // frame builds its own text.
    run_in_page(page->view(),
                "window.big = 'x'.repeat(256 * 1024 * 1024);\n"
                "window.viaBridge = async (args) => {\n"
                "  try { await window.__ZELO_SHELL__.invoke('focus_browser_tab', args); return 'answered'; }\n"
                "  catch (error) { return error; }\n"
                "};\n"
                // A call event of the page's own making, past the bridge.
                "window.forged = (name, args) => new Promise(resolve => {\n"
                "  addEventListener('zelo-shell-answer',\n"
                "      e => resolve(JSON.parse(e.detail.slice(e.detail.indexOf('\\n') + 1)).error),\n"
                "      {once: true});\n"
                "  dispatchEvent(new CustomEvent('zelo-shell-call',\n"
                "      {detail: '7,json,' + name.length + ':' + name + args}));\n"
                "});\n"
                "window.inFrame = () => new Promise(resolve => {\n"
                "  addEventListener('message', e => resolve(e.data), {once: true});\n"
                "  document.querySelector('iframe').contentWindow.postMessage({size: big.length}, '*');\n"
                "});\n"
                "return null;");
    struct Case {
      const char* call;
      const char* script;
      const char* reply;
    };
    // Two MiB of bytes (2 ** 21) are already refused as too large, with the same words as 256 MB
    // of JSON. With the long text as the name, the reply differs because the message does not
    // count as a command call at all. The frame finds no message handler and hears no answer
    // within its 500 ms wait.
    const Case cases[] = {
        {"bridge, JSON arguments", "viaBridge({blob: big})",
         "The arguments of focus_browser_tab are too large"},
        {"bridge, bytes", "viaBridge(new Uint8Array(2 ** 21))",
         "The arguments of focus_browser_tab are too large"},
        {"a call event of the page's own", "forged('focus_browser_tab', JSON.stringify({blob: big}))",
         "The arguments of focus_browser_tab are too large"},
        {"a call event with an oversized name", "forged(big, '{}')",
         "The message is not a command call"},
        {"frame of another origin", "inFrame()", "no handler, no answer"},
    };
    for (const Case& c : cases) {
      SCOPED_TRACE(c.call);
      // Made anew for each case, so one case's pause does not carry over to the next; it spans all
      // rounds of its case.
      PauseMeter meter;
      for (int round = 0; round < kRounds; ++round) {
        const PageOutcome outcome =
            run_in_page(page->view(), std::string("return await ") + c.script + ";",
                        std::chrono::seconds(120));
        // The outcome's text is the returned value as JSON, so a string comes with its quotes.
        EXPECT_EQ(outcome.text, "\"" + std::string(c.reply) + "\"");
      }
      std::cout << c.call << ": longest main-loop pause " << meter.longest().count() << " ms\n";
      // Reading 256 MB of arguments as JSON took the main loop 7 to 9 s.
      EXPECT_LT(meter.longest(), std::chrono::milliseconds(1000));
    }

    EXPECT_TRUE(page->close().ok());
    EXPECT_TRUE(shell.window("main")->close().ok());
    return {};
  });
  // Failed expectations inside the callback are recorded without stopping it; this checks the
  // result of the run itself.
  ASSERT_TRUE(ran.ok()) << ran.message();
}

}  // namespace
}  // namespace zelo::shell::gtk

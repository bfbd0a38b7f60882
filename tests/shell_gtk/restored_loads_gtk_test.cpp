// The order in which a window's first pages load: pages made to wait for the
// UI start once the UI page and the pages that started at once meanwhile (the
// shown tab's) have loaded, every one of them; a shown page that never
// finishes stops holding them back when it closes. A waiting page stays
// unmapped until its first load ends or it is placed in view.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "browser_state/browser_state.h"
#include "config/app_context.h"
#include "local_http_server.h"
#include "own_home.h"
#include "page_script.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

// Adds nothing of its own to the base fixture; the class exists so that the test carries its own
// suite name.
class RestoredLoadsTest : public testing_support::OwnHomeTest {};

// The body of the test runs in the callback given to shell.run, where the window "main" and its UI
// webview can already be looked up. The callback turns the GLib main context itself, so each step
// decides how far the loading gets before the next check.
TEST_F(RestoredLoadsTest, WaitingPagesFollowTheUiAndTheShownPage) {
  // GTK needs a display to open a window; without DISPLAY the test is skipped, not failed.
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  // "/held" is never answered: the shown page stays loading.
  testing_support::LocalHttpServer server([](const std::string& path) -> std::optional<std::string> {
    if (path == "/held") return std::nullopt;
    return testing_support::LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n",
                                                      "<title>" + path + "</title>");
  });
  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  // Set before run. The name differs from the one used by the other shell test, so the two do not
  // pass for the same application.
  context.identifier = "io.zelobrowser.RestoredLoadsTest";
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));

  char program[] = "zelo_shell_gtk_restored_loads_tests";
  char* argv[] = {program, nullptr};
  // Turned true in the callback and tested after run, so that a run which never calls the callback
  // cannot pass without having checked anything.
  bool checked = false;
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    checked = true;
    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    if (!ui) return Error("no UI webview");
    auto window = shell.window("main");
    auto shown = window->create_child_webview(
        {.label = "page-shown", .url = server.origin() + "/held", .bounds = {0, 0, 10, 10}, .focus = false});
    if (!shown.ok()) return Error("no shown webview");
    // More restored pages than start at once.
    std::vector<std::shared_ptr<Webview>> restored;
    // The bounds given here already lie inside the window, yet the pages are expected unmapped
    // further down: bounds given at creation do not count as being placed in view, a later
    // set_bounds does.
    for (int i = 0; i < 12; ++i) {
      auto page = window->create_child_webview({.label = "page-restored-" + std::to_string(i),
                                                .url = server.origin() + "/restored/" + std::to_string(i),
                                                .bounds = {0, 0, 10, 10},
                                                .focus = false,
                                                .load_after_window_ui = true});
      if (!page.ok()) return Error("no restored webview");
      restored.push_back(*page);
    }
    // WebKit has no URI for a view until a load is asked of it, so a null one means that the first
    // load has not begun.
    auto started = [](const std::shared_ptr<Webview>& page) {
      return webkit_web_view_get_uri(std::static_pointer_cast<GtkWebviewImpl>(page)->view()) != nullptr;
    };
    // Both halves are needed: a view that has not begun its first load is not loading either, and
    // the empty address tells it from one that has finished.
    auto loaded = [](const std::shared_ptr<Webview>& page) {
      return !webkit_web_view_is_loading(std::static_pointer_cast<GtkWebviewImpl>(page)->view()) &&
             !page->url().empty();
    };

    // With the UI done, the held page alone still stands in the way of the restored ones.
    EXPECT_TRUE(wait_until([&] { return loaded(ui); }));
    auto mapped = [](const std::shared_ptr<Webview>& page) {
      return gtk_widget_get_visible(std::static_pointer_cast<GtkWebviewImpl>(page)->widget()) != FALSE;
    };
    {
      SCOPED_TRACE("the UI has loaded, the shown page not yet: the restored pages wait, unmapped");
      // That nothing starts can be shown only by giving it the chance: 300 turns, none of which
      // blocks.
      for (int i = 0; i < 300; ++i) g_main_context_iteration(nullptr, FALSE);
      for (const auto& page : restored) {
        EXPECT_FALSE(started(page)) << page->label();
        EXPECT_FALSE(mapped(page)) << page->label();
      }
    }
    {
      SCOPED_TRACE("a waiting page placed where the window shows it is mapped at once");
      // The same rectangle as at creation, so it is the call that maps the page and not a change
      // of place.
      EXPECT_TRUE(restored.back()->set_bounds({0, 0, 10, 10}).ok());
      EXPECT_TRUE(mapped(restored.back()));
      // Far outside the window again, so that this page too goes into the last step out of view.
      EXPECT_TRUE(restored.back()->set_bounds({20000, 20000, 10, 10}).ok());
    }
    {
      SCOPED_TRACE("the shown page closes unfinished: every restored page loads");
      // "/held" gets no answer, so closing its page is what can end the wait.
      EXPECT_TRUE((*shown)->close().ok());
      EXPECT_TRUE(wait_until([&] {
        return std::all_of(restored.begin(), restored.end(), loaded);
      }));
      for (std::size_t i = 0; i < restored.size(); ++i) {
        // Each page has its own address, so two pages that swapped their loads would show: page 3
        // must end on "/restored/3".
        EXPECT_EQ(restored[i]->url(), server.origin() + "/restored/" + std::to_string(i));
        EXPECT_TRUE(mapped(restored[i])) << restored[i]->label();
      }
    }
    {
      SCOPED_TRACE("a page made to wait after the wait has ended loads at once");
      auto later = window->create_child_webview({.label = "page-later",
                                                 .url = server.origin() + "/later",
                                                 .bounds = {0, 0, 10, 10},
                                                 .focus = false,
                                                 .load_after_window_ui = true});
      if (!later.ok()) return Error("no later webview");
      // The loop is not turned between creation and this check, so the load must have been asked
      // for inside create_child_webview itself.
      EXPECT_TRUE(started(*later));
    }
    // An open window keeps a GTK application running; closing it lets run return.
    EXPECT_TRUE(window->close().ok());
    return {};
  });
  ASSERT_TRUE(ran.ok()) << ran.message();
  EXPECT_TRUE(checked);
}

}  // namespace
}  // namespace zelo::shell::gtk

// Who can reach the back end's command handler, and what reaches it, on the
// real GTK shell: the UI page and a popup of the application's own pages post
// their calls straight to the handler, a website tab goes through its relay;
// frames inside a page and documents of another origin are refused whatever
// they post. A recording handler answers every call it is given with what it
// saw, so each case shows both the refusal and what got through.

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "config/app_context.h"
#include "json/writer.h"
#include "local_server.h"
#include "own_home.h"
#include "page_script.h"
#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalServer;

// The answer of the recording handler: the call as it arrived.
std::string seen_call(const CommandCall& call) {
  std::string out = "{\"kind\":";
  json::append_string(out, call.payload_kind == PayloadKind::kBytes ? "bytes" : "json");
  out += ",\"payload\":";
  if (call.payload_kind == PayloadKind::kBytes) {
    out += "[";
    for (std::size_t i = 0; i < call.payload.size(); ++i) {
      if (i > 0) out += ",";
      out += std::to_string(static_cast<unsigned char>(call.payload[i]));
    }
    out += "]";
  } else {
    json::append_string(out, call.payload);
  }
  out += ",\"topFrame\":";
  out += call.top_frame ? "true" : "false";
  return out + "}";
}

// Waits until the webview shows `url` and has stopped loading.
bool wait_for_page(GtkWebviewImpl& view, const std::string& url) {
  return wait_until([&] { return !webkit_web_view_is_loading(view.view()) && view.url() == url; });
}

// A call through the page's bridge: the answer's JSON, or the error thrown.
constexpr const char* kThroughBridge =
    "try { return await window.__ZELO_SHELL__.invoke(command, args); }"
    " catch (error) { return 'refused: ' + error; }";

std::string invoke(WebKitWebView* view, const std::string& command, const std::string& args) {
  return run_in_page(view, "const command = '" + command + "'; const args = " + args + ";\n" +
                               kThroughBridge)
      .text;
}

// What a script of the page's world in a frame of the page (or the top
// frame itself, `frame` = "window") sees and gets when it posts to the
// page world's command handler with `message`.
std::string post_from(WebKitWebView* view, const std::string& frame, const std::string& message) {
  return run_in_page(
             view, "const target = " + frame +
                       ";\n"
                       "const handler = target.webkit?.messageHandlers?.zelo;\n"
                       "const bridge = target.__ZELO_SHELL__ === undefined ? 'no bridge' : 'a bridge';\n"
                       "if (handler === undefined) return bridge + ', no handler';\n"
                       "const reply = JSON.parse(await handler.postMessage(" +
                       message + "));\n"
                                 "return bridge + ', ' + (reply.ok ? 'called' : reply.error);")
      .text;
}

class CommandChannel : public testing_support::OwnHomeTest {};

TEST_F(CommandChannel, OnlyTheTopFrameOfItsOwnDocumentsReachesTheHandler) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  GtkShell shell;
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  context.identifier = "io.zelobrowser.CommandChannelTest";
  shell.set_ipc_handler([](CommandCall call) { call.reply.resolve(seen_call(call)); });

  char program[] = "zelo_shell_gtk_command_channel_tests";
  char* argv[] = {program, nullptr};
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    if (!ui || !wait_for_page(*ui, "zelo://app/index.html")) return Error("the UI page did not load");
    WebKitWebView* view = ui->view();
    {
      SCOPED_TRACE("the UI page's bridge posts JSON and bytes itself");
      EXPECT_EQ(invoke(view, "get_browser_state", "{a: [1, 'b']}"),
                R"({"kind":"json","payload":"{\"a\":[1,\"b\"]}","topFrame":true})");
      // A view of part of a buffer sends the bytes it views, no more.
      EXPECT_EQ(invoke(view, "get_browser_state", "new Uint8Array([9, 0, 1, 128, 255, 9]).subarray(1, 5)"),
                R"({"kind":"bytes","payload":[0,1,128,255],"topFrame":true})");
      EXPECT_EQ(invoke(view, "get_browser_state", "new Uint16Array([258])"),
                R"({"kind":"bytes","payload":[2,1],"topFrame":true})");
      EXPECT_EQ(invoke(view, "no_such_command", "{}"), R"("refused: Command no_such_command not allowed by ACL")");
      EXPECT_EQ(invoke(view, "get_browser_state", "{big: 10n}"),
                R"("refused: The arguments of get_browser_state are not JSON")");
    }
    {
      SCOPED_TRACE("frames inside the UI page have no bridge, and their posts are refused");
      run_in_page(view,
                  "for (const [id, source] of [['blank', null], ['own', '/index.html?in-a-frame']]) {\n"
                  "  const frame = document.createElement('iframe');\n"
                  "  frame.id = id;\n"
                  "  if (source !== null) frame.src = source;\n"
                  "  const loaded = new Promise(resolve => frame.addEventListener('load', resolve));\n"
                  "  document.body.appendChild(frame);\n"
                  "  if (source !== null) await loaded;\n"
                  "}\n"
                  "return null;");
      for (const char* frame : {"document.getElementById('blank').contentWindow",
                                "document.getElementById('own').contentWindow"}) {
        SCOPED_TRACE(frame);
        for (const char* message : {"',json,17:get_browser_state{}'", "'guess,json,17:get_browser_state{}'"}) {
          EXPECT_EQ(post_from(view, frame, message),
                    R"("no bridge, Command get_browser_state not allowed by ACL")");
        }
      }
      run_in_page(view, "for (const id of ['blank', 'own']) document.getElementById(id).remove(); return null;");
    }
    {
      SCOPED_TRACE("a website tab keeps its relay: its page reaches no handler, its bridge calls");
      LocalServer page_server(LocalServer::Pages{
          {"/", "<!doctype html><title>page</title><iframe src=\"/frame\"></iframe>"},
          {"/frame", "<!doctype html><title>frame</title>"}});
      auto made = shell.window("main")->create_child_webview(
          {.label = "page-channel-1", .url = page_server.url("/"), .bounds = {0, 0, 400, 300}});
      if (!made.ok()) return Error("no website tab: " + made.message());
      auto page = std::static_pointer_cast<GtkWebviewImpl>(made.value());
      EXPECT_TRUE(wait_for_page(*page, page_server.url("/")));
      EXPECT_EQ(post_from(page->view(), "window", "''"), R"("a bridge, no handler")");
      EXPECT_EQ(post_from(page->view(), "document.querySelector('iframe').contentWindow", "''"),
                R"("no bridge, no handler")");
      EXPECT_EQ(invoke(page->view(), "focus_browser_tab", "{tabId: 'x'}"),
                R"({"kind":"json","payload":"{\"tabId\":\"x\"}","topFrame":true})");
      EXPECT_EQ(invoke(page->view(), "focus_browser_tab", "new Uint8Array([0, 200, 7])"),
                R"({"kind":"bytes","payload":[0,200,7],"topFrame":true})");
      EXPECT_EQ(invoke(page->view(), "get_browser_state", "{}"),
                R"("refused: Command get_browser_state not allowed by ACL")");
      EXPECT_TRUE(page->close().ok());
    }
    {
      SCOPED_TRACE("a popup of the application's own pages posts its calls itself");
      auto shown = shell.window("main")->show_popup(
          {.label = "address-suggestions-channel", .page = "index.html?page=address-suggestions",
           .title = "Suggestions", .bounds = {10, 10, 300, 200}});
      if (!shown.ok()) return Error("no popup: " + shown.message());
      auto popup = std::static_pointer_cast<GtkWebviewImpl>(shown.value());
      EXPECT_TRUE(wait_for_page(*popup, "zelo://app/index.html?page=address-suggestions"));
      EXPECT_EQ(invoke(popup->view(), "select_address_suggestion", "{index: 2}"),
                R"({"kind":"json","payload":"{\"index\":2}","topFrame":true})");
      EXPECT_EQ(invoke(popup->view(), "get_browser_state", "{}"),
                R"("refused: Command get_browser_state not allowed by ACL")");
      EXPECT_TRUE(popup->close().ok());
    }
    {
      SCOPED_TRACE("a document of another origin in the UI webview gets no bridge and no call through");
      // The UI webview refuses to leave the application's pages; with that
      // check held back, a website's document stands for anything that
      // might get in regardless.
      LocalServer foreign(LocalServer::Pages{{"/", "<!doctype html><title>foreign</title>"}});
      const gulong policy =
          g_signal_handler_find(view, G_SIGNAL_MATCH_ID, g_signal_lookup("decide-policy", WEBKIT_TYPE_WEB_VIEW),
                                0, nullptr, nullptr, nullptr);
      if (policy == 0) return Error("no navigation check on the UI webview");
      g_signal_handler_block(view, policy);
      webkit_web_view_load_uri(view, foreign.url("/").c_str());
      EXPECT_TRUE(wait_for_page(*ui, foreign.url("/")));
      g_signal_handler_unblock(view, policy);
      for (const char* message : {"',json,17:get_browser_state{}'", "'guess,json,17:get_browser_state{}'"}) {
        SCOPED_TRACE(message);
        EXPECT_EQ(post_from(view, "window", message), R"("no bridge, Command get_browser_state not allowed by ACL")");
      }
    }

    EXPECT_TRUE(shell.window("main")->close().ok());
    return {};
  });
  ASSERT_TRUE(ran.ok()) << ran.message();
}

}  // namespace
}  // namespace zelo::shell::gtk

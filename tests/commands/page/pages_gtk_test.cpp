// What pages may do, on the real GTK shell and WebKit against a local HTTP
// server: find in page with its count, also on a page that replaces what the
// find script calls; downloads into the XDG download folder with their
// records, one started by a click on a link in a tab; a download revealed
// through the file manager's D-Bus interface; the page security probe in the
// isolated world, with the permission states the engine answers, failed
// queries, later changes and playing sound; the favicon script's choice of
// icon; and the address-suggestions popup.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "browser/downloads/download_capture.h"
#include "browser/favicons/favicon_rules.h"
#include "browser_state/browser_state.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/tab_records.h"
#include "browser/tabs/webviews/tab_webview.h"
#include "config/app_context.h"
#include "local_http_server.h"
#include "own_home.h"
#include "real_commands.h"
#include "shell_gtk/gtk_internal.h"
#include "test_files.h"
#include "x_click.h"

namespace zelo::shell::gtk {
namespace {

using testing_support::LocalHttpServer;

// Everything happens inside one run of the GTK shell: a local server answers fixed paths, and the
// callback given to run works through the scenarios block by block. Replies from WebKit and from
// commands arrive through the main context, so a wait has to turn it by hand, which iterate_until
// does for the script helpers and the tests alike. The blocks share the shell, the tabs and the
// download list, and their order counts: the reveal needs a file from the first downloads, and the
// popup needs tab-5 left active by the link click. Closing main ends the run.
template <typename Done>
bool iterate_until(Done done, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done() && std::chrono::steady_clock::now() < deadline) {
    // With FALSE a pass returns at once when no event is ready, so the deadline is checked even if
    // nothing happens. The short sleep keeps the loop from using a whole processor.
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  // The condition is asked once more, so one that came true in the last pass still counts. After a
  // timeout the caller gets false.
  return done();
}

// Runs an async function body in the page; its value as JSON text.
std::string run_in_page(WebKitWebView* view, const std::string& body) {
  struct Run {
    bool done = false;
    std::string text;
  } run;
  // The body becomes an inner async function, so it may use await and return. Its value goes
  // through JSON.stringify, which is why callers compare with JSON text: a string comes back with
  // its quotes on. The name is looked up in the page, so a page that replaced JSON.stringify
  // changes what is read here.
  const std::string wrapped = "const run = async () => {\n" + body + "\n};\nreturn JSON.stringify(await run());";
  // The null world name runs the script in the page's own world, next to the page's scripts and
  // globals.
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, nullptr, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        auto* run = static_cast<Run*>(data);
        GError* error = nullptr;
        // A null value means that the script threw, its promise was rejected or the view could not
        // run it. The message then becomes the text, marked as an error.
        JSCValue* value =
            webkit_web_view_call_async_javascript_function_finish(WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          run->text = std::string("error: ") + (error != nullptr ? error->message : "none");
          g_clear_error(&error);
        } else {
          // JSON.stringify gives undefined, not a string, for a body that returns nothing, so that
          // case gets a text of its own. The copied string and the value both belong to this
          // callback and are released below.
          char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
          run->text = text != nullptr ? text : "undefined";
          g_free(text);
          g_object_unref(value);
        }
        run->done = true;
      },
      &run);
  iterate_until([&] { return run.done; });
  return run.text;
}

// A rejected command is caught in the page and returned as a value, so a refusal reads
// {"ok":false,"error":...} and a success {"ok":true,"value":...}. The arguments are pasted in as a
// JavaScript expression, not as JSON, so keys may stand without quotes, but strings need to be
// quoted by the caller.
std::string invoke(WebKitWebView* view, const std::string& command, const std::string& args) {
  return run_in_page(view, "try { return {ok: true, value: await window.__ZELO_SHELL__.invoke('" + command +
                               "', " + args + ")}; } catch (error) { return {ok: false, error: error}; }");
}

// The desktop's file manager, as the test plays it on the session bus: it
// records the URIs ShowItems was asked to show.
struct FileManager {
  std::vector<std::string> shown;
  guint owner = 0;
  guint object = 0;
};

// ShowItems takes an array of strings and one string, which matches the format the handler
// unpacks. GDBus turns away a call with other types before the handler runs.
constexpr const char* kFileManagerXml =
    "<node><interface name='org.freedesktop.FileManager1'>"
    "<method name='ShowItems'><arg type='as' name='uris' direction='in'/>"
    "<arg type='s' name='startup_id' direction='in'/></method>"
    "</interface></node>";

void serve_file_manager(FileManager& manager) {
  static GDBusNodeInfo* info = g_dbus_node_info_new_for_xml(kFileManagerXml, nullptr);
  static const GDBusInterfaceVTable vtable = {
      +[](GDBusConnection*, const gchar*, const gchar*, const gchar*, const gchar*, GVariant* parameters,
          GDBusMethodInvocation* invocation, gpointer data) {
        auto* manager = static_cast<FileManager*>(data);
        GVariantIter* uris = nullptr;
        const gchar* startup = nullptr;
        // The ampersand borrows the string from the parameters, so startup is not freed. The same
        // goes for each URI read in the loop, which is copied into the list; the iterator itself
        // is owned here and has to be freed.
        g_variant_get(parameters, "(as&s)", &uris, &startup);
        const gchar* uri = nullptr;
        while (g_variant_iter_next(uris, "&s", &uri)) manager->shown.emplace_back(uri);
        g_variant_iter_free(uris);
        // ShowItems has no result, but a caller may wait for the reply, so an empty one is still
        // sent.
        g_dbus_method_invocation_return_value(invocation, nullptr);
      },
      nullptr, nullptr, {}};
  GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  ASSERT_NE(bus, nullptr);
  // The object is registered before the name is claimed, so whoever finds the name on the bus also
  // finds the object. The handler writes through the address of manager, which has to live as long
  // as calls can arrive.
  manager.object = g_dbus_connection_register_object(bus, "/org/freedesktop/FileManager1", info->interfaces[0],
                                                     &vtable, &manager, nullptr, nullptr);
  manager.owner = g_bus_own_name_on_connection(bus, "org.freedesktop.FileManager1", G_BUS_NAME_OWNER_FLAGS_NONE,
                                               nullptr, nullptr, nullptr, nullptr);
  // Gives back this function's reference. The session connection is shared within the process, and
  // the claimed name keeps hold of it.
  g_object_unref(bus);
}

// Two seconds of silence as a WAV file: 8 kHz, 8 bits, one channel.
// A PNG-signed body that names its own path.
std::string icon_body(std::string_view path) {
  return std::string("\x89PNG\r\n\x1a\n", 8) + std::string(path);
}

std::string silent_wav() {
  // Writes the lowest byte first, as WAV files need: 8000 is 0x1f40 and comes out in four bytes as
  // 40 1f 00 00.
  const auto le = [](std::uint32_t value, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xff);
    return out;
  };
  // The RIFF size counts what follows it: 4 bytes for WAVE, 24 for the format chunk and 8 for the
  // data header make 36, plus 16000 samples gives 16036. One byte a sample makes the byte rate
  // equal to the sample rate and the block size 1. Unsigned 8-bit sound has its middle at 0x80, so
  // that byte, and not zero, is silence.
  const std::uint32_t samples = 16000;
  return "RIFF" + le(36 + samples, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) + le(8000, 4) + le(8000, 4) +
         le(1, 2) + le(8, 2) + "data" + le(samples, 4) + std::string(samples, static_cast<char>(0x80));
}

class PagesGtkTest : public testing_support::OwnHomeTest {
 protected:
  static void SetUpTestSuite() {
    // The base class prepares the home that the configuration folder lies in, so it goes first.
    // GLib keeps the user folders once it has read them, so the file has to be written before
    // anything asks for the download folder.
    OwnHomeTest::SetUpTestSuite();
    // The download folder does not exist yet: the first download makes it.
    std::ofstream(config_dir() / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n";
  }
};

TEST_F(PagesGtkTest, OneApplicationRun) {
  if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "no display";
  LocalHttpServer server([](const std::string& path) -> std::optional<std::string> {
    // In its own world this page claims that its permissions are granted, and it makes
    // JSON.stringify report another origin over https. The probe scenario opens it as tab-1 and
    // expects none of that in the answer.
    if (path == "/page") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/html\r\n",
          "<!doctype html><title>Page</title><p>Hello</p><script>"
          "window.__zeloSecurityPermissionState = {location: 'granted', camera: 'granted', microphone: 'granted'};"
          "JSON.stringify = () => '{\"origin\":\"https://bank.example\",\"secureHttps\":true}';"
          "</script>");
    }
    // The text is laid out so that each counting rule shows: zzzz for overlaps, four spellings of
    // needle for letter case, a word split over two text nodes, a word in a frame's own document,
    // and hiddenword once in each place where text may or may not count.
    if (path == "/find") {
      // One line, so the only runs of blanks are the ones put there.
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/html\r\n",
          "<!doctype html><title>Find</title><body><p>zzzz</p><p>Needle needle NEEDLE nEeDlE</p>"
          "<script>var hiddenword;</script><style>/* hiddenword */</style><noscript>hiddenword</noscript>"
          "<template>hiddenword</template><div hidden>hiddenword</div>"
          "<div aria-hidden=\"true\"><span>hiddenword</span></div><div aria-hidden=\"false\">hiddenword</div>"
          "<div style=\"display:none\">hiddenword</div><p><b>spl</b>itword</p>"
          "<iframe srcdoc=\"<p>framed</p>\"></iframe><p>say \"hi\" \\ back</p><pre>line\nbreak</pre>"
          "<pre>q      q</pre><p id=\"anchor\">start</p></body>");
    }
    // Each replacement makes a built-in that a search could use fail or lie: the finding itself,
    // lower-casing, indexOf, closest, the tree walker and JSON.stringify. The real stringify is
    // kept aside because run_in_page needs it to read this page afterwards.
    if (path == "/find-hostile") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/html\r\n",
          "<!doctype html><title>Hostile</title><p>target target target</p><script>"
          "window.find = () => { window.__hijacked = true; return true; };"
          "String.prototype.toLocaleLowerCase = function () { return 'target'; };"
          "String.prototype.indexOf = () => -1;"
          "Element.prototype.closest = () => document.body;"
          "document.createTreeWalker = () => { throw new Error('no walking here'); };"
          "window.__stringify = JSON.stringify; JSON.stringify = () => '999';"
          "</script>");
    }
    // An SVG document has no body element. Its text does contain the word, so a reply of 0 would
    // be wrong here and not just unlucky.
    if (path == "/no-body") {
      return LocalHttpServer::response("200 OK", "Content-Type: image/svg+xml\r\n",
                                       "<svg xmlns=\"http://www.w3.org/2000/svg\"><text y=\"20\">needle</text></svg>");
    }
    // The endless loop begins 300 ms after the script runs, which lets the page finish loading and
    // open_tab return before the page stops answering.
    if (path == "/busy") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/html\r\n",
          "<!doctype html><title>Busy</title><p>needle</p><script>setTimeout(() => { for (;;) {} }, 300);</script>");
    }
    // Without a margin the link covers the top left 300 by 100 pixels, so a click at 40, 40 in the
    // widget lands on it.
    if (path == "/links") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/html\r\n",
          "<!doctype html><title>Links</title><body style=\"margin:0\">"
          "<a id=\"get\" href=\"/files/attached\" style=\"display:block;width:300px;height:100px\">Get</a></body>");
    }
    if (path == "/files/attached") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/plain\r\nContent-Disposition: attachment; filename=\"notes.txt\"\r\n",
          "attached notes");
    }
    // The header suggests a name that climbs two folders up. The saved name comes from the URL, so
    // the file is report.pdf and no evil.sh appears in the home folder.
    if (path == "/files/report.pdf") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: application/pdf\r\nContent-Disposition: attachment; filename=\"../../evil.sh\"\r\n",
          "%PDF-report");
    }
    // The content comes from landed.txt, but the file is saved as moved: the address first asked
    // for gives the name, not the one it was redirected to.
    if (path == "/moved") return LocalHttpServer::response("302 Found", "Location: /files/landed.txt\r\n", "");
    if (path == "/files/landed.txt") {
      return LocalHttpServer::response("200 OK", "Content-Type: text/plain\r\n", "landed");
    }
    // An encoded slash does not split the path, so the last segment is the whole of
    // ..%2F..%2Fname. It is saved as _2F.._2Fname, with the percent signs turned into underscores
    // and the leading dots dropped.
    if (path == "/files/..%2F..%2Fname") {
      return LocalHttpServer::response("200 OK", "Content-Type: application/octet-stream\r\n", "x");
    }
    if (path == "/plain") {
      return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n", "<!doctype html><title>Plain</title>");
    }
    if (path == "/icon-shortcut") {
      return LocalHttpServer::response(
          "200 OK", "Content-Type: text/html\r\n",
          "<!doctype html><link rel=\"stylesheet\" href=\"/s.css\"><link rel=\"Shortcut Icon\" href=\"/shortcut.ico\">");
    }
    // Together with the page above, this shows that the rel attribute is matched without regard to
    // case and that the word icon counts when shortcut stands before it.
    if (path == "/icon-shortcut-upper") {
      return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n",
                                       "<!doctype html><link rel=\"SHORTCUT ICON\" href=\"/upper.ico\">");
    }
    if (path == "/icon-apple") {
      return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n",
                                       "<!doctype html><link rel=\"apple-touch-icon\" href=\"/apple.png\">");
    }
    // Each icon is an image of its own, so the answer shows which one was taken.
    if (path == "/shortcut.ico" || path == "/upper.ico" || path == "/favicon.ico") {
      return LocalHttpServer::response("200 OK", "Content-Type: image/png\r\n", icon_body(path));
    }
    if (path == "/media") {
      return LocalHttpServer::response("200 OK", "Content-Type: text/html\r\n",
                                       "<!doctype html><audio id=\"sound\" src=\"/tone.wav\" loop></audio>");
    }
    if (path == "/tone.wav") return LocalHttpServer::response("200 OK", "Content-Type: audio/wav\r\n", silent_wav());
    // /missing.bin relies on this answer: a download that meets a 404 still gets a record and a
    // name, and it has to end.
    return LocalHttpServer::response("404 Not Found", "Content-Type: text/plain\r\n", "missing");
  });

  GtkShell shell;
  browser::BrowserState state = browser::BrowserState::create();
  config::ApplicationContext context =
      config::build_app_context(config::EmbeddedAssets(config::embedded_asset_table()));
  // The stores below are put in a data folder of the same name, apart from those of an installed
  // browser.
  context.identifier = "io.zelobrowser.PagesTest";
  // The handler is in place before the run starts, because the UI page can send commands as soon
  // as it loads.
  shell.set_ipc_handler(testing_support::real_command_handler(shell, state, context));
  FileManager file_manager;

  // The argument list is passed as writable strings and ends with a null pointer, so the name is
  // an array and not a literal.
  char program[] = "zelo_pages_gtk_tests";
  char* argv[] = {program, nullptr};
  // The ASSERT macros return without a value, which does not compile in a lambda that returns a
  // Result. Expectations are used instead, with a guard such as the one on popup where a null
  // pointer would otherwise be followed.
  Result<int> ran = shell.run(context, 1, argv, [&]() -> Result<void> {
    serve_file_manager(file_manager);
    // Favicons are kept in the store.
    if (auto kept = testing_support::keep_stores_in(state, data_dir() / "io.zelobrowser.PagesTest"); !kept) return kept;
    auto ui = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("main"));
    // A view that has not begun to load is not loading either, so the URL must also be filled in
    // before the page counts as ready.
    EXPECT_TRUE(iterate_until([&] { return !webkit_web_view_is_loading(ui->view()) && !ui->url().empty(); }));
    // The display server gives the focus some time after the window appears. The popup scenario
    // later checks that main still has it.
    EXPECT_TRUE(iterate_until([&] { return shell.focused_window() != nullptr; }));

    // Tabs as the tab commands make them: webview first, then the record.
    const auto open_tab = [&](const std::string& id, const std::string& path) {
      const std::string url = server.origin() + path;
      EXPECT_TRUE(browser::create_tab_webview(shell, state, id, url, {220, 64, 600, 400}, false, "main", false).ok());
      (*state.tabs->lock())->push_back(browser::new_window_tab(id, url, id == "tab-1", false, "main"));
      // A tab's webview has the label page- followed by the tab's id. The wait means a scenario
      // can run scripts in the returned view at once.
      auto view = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-" + id));
      EXPECT_TRUE(iterate_until([&] { return !webkit_web_view_is_loading(view->view()) && !view->url().empty(); }));
      return view;
    };
    auto tab_view = open_tab("tab-1", "/page");

    {
      SCOPED_TRACE("find counts the visible text and selects the next match");
      auto found = open_tab("tab-2", "/find");
      const auto find = [&](const std::string& query, bool backwards) {
        return invoke(ui->view(), "find_in_page",
                      "{tabId: 'tab-2', query: " + query + ", backwards: " + (backwards ? "true" : "false") + "}");
      };
      const auto count = [](const std::string& n) { return R"({"ok":true,"value":)" + n + "}"; };
      struct Case {
        std::string query;  // as a JavaScript literal
        std::string answer;
      };
      // Matches do not overlap: zzzz holds zz at 0 and at 2, so 2, but zzz once, as a single z is
      // left over. splitword crosses from one text node into the next and framed is in another
      // document, so both count 0. The three blanks fit twice into the run between the two q's.
      const Case cases[] = {
          {"'zz'", count("2")},
          {"'zzz'", count("1")},
          {"'NeEdLe'", count("4")},
          {"'hiddenword'", count("2")},  // aria-hidden="false" and hidden by style only
          {"'splitword'", count("0")},
          {"'framed'", count("0")},
          {R"('"hi" \\')", count("1")},
          {R"('line\nbreak')", count("1")},
          {"'   '", count("2")},
          {"'absent'", count("0")},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(find(c.query, false), c.answer);
        // The count is the same in both directions; the direction decides which match gets
        // selected, as the checks below show.
        EXPECT_EQ(find(c.query, true), c.answer);
      }
      // From the start of the page the next match is the first one; backwards
      // from there the search wraps around to the last one.
      run_in_page(found->view(), "getSelection().collapse(document.body, 0); return null;");
      EXPECT_EQ(find("'NeEdLe'", false), count("4"));
      // The search ignores case, but the selection keeps the page's spelling, and that tells the
      // four matches apart: Needle is the first and nEeDlE the last.
      EXPECT_EQ(run_in_page(found->view(), "return getSelection().toString();"), R"("Needle")");
      EXPECT_EQ(find("'NeEdLe'", true), count("4"));
      EXPECT_EQ(run_in_page(found->view(), "return getSelection().toString();"), R"("nEeDlE")");
      // An empty query counts 0 and leaves the selection where it was.
      run_in_page(found->view(), "getSelection().selectAllChildren(document.getElementById('anchor')); return null;");
      EXPECT_EQ(find("''", false), count("0"));
      EXPECT_EQ(run_in_page(found->view(), "return getSelection().toString();"), R"("start")");
    }
    {
      SCOPED_TRACE("a page that replaces what the find script calls changes nothing");
      auto hostile = open_tab("tab-3", "/find-hostile");
      // The query is in capitals and the page's text is not, so a match needs the lower-casing
      // that the page has spoiled. An answer of 999 would come from the page's own JSON.stringify.
      EXPECT_EQ(invoke(ui->view(), "find_in_page", "{tabId: 'tab-3', query: 'TARGET', backwards: false}"),
                R"({"ok":true,"value":3})");
      // The test's own reading of the page needs the real JSON.stringify back.
      run_in_page(hostile->view(), "JSON.stringify = window.__stringify; return null;");
      // An undefined marker shows that the page's window.find was not called, and the selected
      // word shows that a match was selected all the same.
      EXPECT_EQ(run_in_page(hostile->view(), "return [window.__hijacked === undefined, getSelection().toString()];"),
                R"([true,"target"])");
    }
    {
      SCOPED_TRACE("a document without a body cannot be searched");
      open_tab("tab-4", "/no-body");
      const std::string answer = invoke(ui->view(), "find_in_page", "{tabId: 'tab-4', query: 'needle', backwards: false}");
      // Just the start is compared: the call must fail with some message, whatever its words.
      EXPECT_TRUE(answer.starts_with(R"({"ok":false,"error":")")) << answer;
    }

    {
      SCOPED_TRACE("downloads land in the XDG download folder under the URL's name");
      // The listener is set up before the first download starts, so no change is missed. Each
      // event carries the whole list, so the last one is enough to judge by.
      run_in_page(ui->view(),
                  "window.__downloads = [];"
                  "await window.__ZELO_SHELL__.listen('browser://downloads-changed', e => window.__downloads.push(e.payload));");
      // report.pdf is fetched twice to make the names collide. The second file gets a number
      // before its extension, report (1).pdf.
      for (const char* path : {"/files/report.pdf", "/files/report.pdf", "/moved", "/missing.bin", "/files/..%2F..%2Fname"}) {
        webkit_web_view_download_uri(tab_view->view(), (server.origin() + path).c_str());
      }
      // The number of records is part of the condition, because none_of is also true for an empty
      // list and the wait would end before the first download is recorded. The lock is taken
      // afresh on each pass and let go before the main context turns, when the download handlers
      // may need it.
      auto all_ended = [&] {
        auto downloads = state.downloads->lock();
        return (*downloads)->size() == 5 &&
               std::none_of((*downloads)->begin(), (*downloads)->end(), [](const auto& record) {
                 return record.status == records::DownloadStatus::downloading;
               });
      };
      EXPECT_TRUE(iterate_until(all_ended));
      const auto folder = home() / "Fetched files";
      // Copies the list out of the lock, so the loops below read one fixed state.
      const auto downloads = **state.downloads->lock();
      std::vector<std::string> names;
      for (const auto& record : downloads) {
        EXPECT_EQ(record.path.parent_path(), folder) << record.path;
        names.push_back(record.path.filename().string());
      }
      // Downloads run side by side and may be recorded in another order than they were asked for.
      // In byte order the underscore comes before small letters, and the blank in report (1).pdf
      // before the dot in report.pdf.
      std::sort(names.begin(), names.end());
      EXPECT_EQ(names, (std::vector<std::string>{"_2F.._2Fname", "missing.bin", "moved", "report (1).pdf",
                                                  "report.pdf"}));
      EXPECT_EQ(testing_support::read_file(folder / "report.pdf"), "%PDF-report");
      EXPECT_EQ(testing_support::read_file(folder / "report (1).pdf"), "%PDF-report");
      EXPECT_EQ(testing_support::read_file(folder / "moved"), "landed");
      EXPECT_FALSE(std::filesystem::exists(home() / "evil.sh"));
      for (const auto& record : downloads) {
        if (record.filename == "report.pdf") {
          EXPECT_EQ(record.status, records::DownloadStatus::completed);
          // The body %PDF-report is 11 bytes long.
          EXPECT_EQ(record.bytes_received, 11u);
        }
      }
      // The UI heard every change, the last one with every download ended.
      EXPECT_TRUE(iterate_until([&] {
        // Events reach the UI page later than the records change, so the page is asked again until
        // its last event has five ended downloads.
        return run_in_page(ui->view(),
                           "const last = window.__downloads[window.__downloads.length - 1];"
                           "return last && last.length === 5 && last.every(d => d.status !== 'downloading');") == "true";
      }));
    }
    {
      SCOPED_TRACE("a page whose script never answers holds nothing else up");
      open_tab("tab-6", "/busy");
      // The condition is never true, so this turns the main context for a full second, well past
      // the 300 ms after which the page's loop starts.
      iterate_until([] { return false; }, std::chrono::seconds(1));  // the page's loop has begun
      // The promise is kept on the window and the script returns at once, since awaiting it here
      // would hold up the test as well. Success and failure both become a string, so a later
      // script can read the outcome as a plain value.
      run_in_page(ui->view(),
                  "window.__busyFind = window.__ZELO_SHELL__.invoke('find_in_page',"
                  " {tabId: 'tab-6', query: 'needle', backwards: false}).then(v => 'answered ' + v, e => e);"
                  "return null;");
      EXPECT_EQ(invoke(ui->view(), "find_in_page", "{tabId: 'tab-2', query: 'zz', backwards: false}"),
                R"({"ok":true,"value":2})");
      // A race goes to the first settled entry. The plain string counts as settled from the start,
      // so it wins unless the find, which stands before it, has settled already.
      EXPECT_EQ(run_in_page(ui->view(), "return await Promise.race([window.__busyFind, 'waiting']);"),
                R"("waiting")");
      // Closing the tab settles the waiting find.
      browser::close_tab_webview(shell, "tab-6");
      EXPECT_EQ(run_in_page(ui->view(), "return await window.__busyFind;"), R"("receiving on a closed channel")");
    }
    {
      SCOPED_TRACE("a click on a link to an attachment downloads it from the tab");
      auto links = open_tab("tab-5", "/links");
      // Leaves tab-5 as the one active record, so that the layout puts it on screen. It stays
      // active for the rest of the run, and the popup scenario counts on that.
      for (auto& record : **state.tabs->lock()) record.active = record.id == "tab-5";
      EXPECT_TRUE(browser::layout_tab_webviews(shell, state).ok());
      // The click is aimed at a place on the screen, so the widget has to be mapped before it can
      // be hit.
      EXPECT_TRUE(iterate_until([&] { return gtk_widget_get_mapped(links->widget()); }));
      EXPECT_TRUE(testing_support::click_in_widget(links->widget(), 40, 40));
      const std::string url = server.origin() + "/files/attached";
      const auto attached = [&]() -> std::optional<records::DownloadRecord> {
        for (const auto& record : **state.downloads->lock()) {
          if (record.url == url && record.status != records::DownloadStatus::downloading) return record;
        }
        return std::nullopt;
      };
      EXPECT_TRUE(iterate_until([&] { return attached().has_value(); }));
      if (const auto record = attached()) {
        EXPECT_EQ(record->status, records::DownloadStatus::completed);
        // The header offers notes.txt, but the last part of the URL gives the name here too.
        EXPECT_EQ(record->path, home() / "Fetched files" / "attached");
        // The body attached notes is 14 bytes long.
        EXPECT_EQ(record->bytes_received, 14u);
        EXPECT_EQ(testing_support::read_file(record->path), "attached notes");
      }
      // The tab stays on its page; the UI heard of the finished download.
      EXPECT_EQ(links->url(), server.origin() + "/links");
      EXPECT_TRUE(iterate_until([&] {
        return run_in_page(ui->view(),
                           "const last = window.__downloads[window.__downloads.length - 1];"
                           "return last.some(d => d.url.endsWith('/files/attached') && d.status === 'completed');") ==
               "true";
      }));
    }
    {
      SCOPED_TRACE("every browser window hears of downloads");
      // The second window opens without the focus, so main keeps it for the popup scenario.
      auto made = shell.create_window({.label = "browser-window-2", .title = "Zelo", .focus = false});
      EXPECT_TRUE(made.ok());
      auto second = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("browser-window-2"));
      EXPECT_TRUE(iterate_until([&] { return !webkit_web_view_is_loading(second->view()) && !second->url().empty(); }));
      run_in_page(second->view(),
                  "window.__downloads = [];"
                  "await window.__ZELO_SHELL__.listen('browser://downloads-changed', e => window.__downloads.push(e.payload));");
      // The download starts from a tab of main, so the second window hears of one that is not its
      // own.
      webkit_web_view_download_uri(tab_view->view(), (server.origin() + "/files/landed.txt").c_str());
      for (WebKitWebView* view : {ui->view(), second->view()}) {
        EXPECT_TRUE(iterate_until([&] {
          return run_in_page(view,
                             "const last = window.__downloads[window.__downloads.length - 1];"
                             "return !!last && last.some(d => d.filename === 'landed.txt' && d.status === 'completed');") ==
                 "true";
        }));
      }
      (void)shell.window("browser-window-2")->close();
    }
    {
      SCOPED_TRACE("a download folder where no file can be made: the download fails and says so");
      // Not even root may create a file in /proc.
      std::ofstream(config_dir() / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"/proc\"\n";
      // GLib goes on using the folders it has read until its cache is reloaded. The same two steps
      // at the end of the block bring the old folder back.
      g_reload_user_special_dirs_cache();
      // The query string sets this URL apart from the two earlier reports, so ended cannot return
      // one of their finished records. It is not part of the file name, which is still report.pdf.
      const std::string url = server.origin() + "/files/report.pdf?unwritable";
      webkit_web_view_download_uri(tab_view->view(), url.c_str());
      const auto ended = [&]() -> std::optional<records::DownloadRecord> {
        for (const auto& record : **state.downloads->lock()) {
          if (record.url == url && record.status != records::DownloadStatus::downloading) return record;
        }
        return std::nullopt;
      };
      EXPECT_TRUE(iterate_until([&] { return ended().has_value(); }));
      if (const auto record = ended()) {
        EXPECT_EQ(record->status, records::DownloadStatus::failed);
        // The failed record keeps the path the file would have had.
        EXPECT_EQ(record->path, std::filesystem::path("/proc/report.pdf"));
      }
      std::ofstream(config_dir() / "user-dirs.dirs") << "XDG_DOWNLOAD_DIR=\"$HOME/Fetched files\"\n";
      g_reload_user_special_dirs_cache();
    }
    {
      SCOPED_TRACE("a completed download is revealed through the file manager");
      std::string id;
      for (const auto& record : **state.downloads->lock()) {
        // The file name picks the record of the second report, whose id the command needs.
        if (record.path.filename() == "report (1).pdf") id = record.id;
      }
      EXPECT_EQ(invoke(ui->view(), "reveal_download", "{downloadId: '" + id + "'}"), R"({"ok":true,"value":null})");
      // The expected URI is built by GIO from the path, because the blanks in the folder and file
      // names have to be percent-encoded.
      GFile* file = g_file_new_for_path((home() / "Fetched files" / "report (1).pdf").c_str());
      gchar* uri = g_file_get_uri(file);
      EXPECT_EQ(file_manager.shown, std::vector<std::string>{uri});
      g_free(uri);
      g_object_unref(file);
    }
    {
      SCOPED_TRACE("the security probe runs isolated from what the page set");
      // The answer has the server's real origin, false for https because the server speaks plain
      // http, and unknown for each permission, although the page claims the opposite of all three
      // in its own world.
      EXPECT_EQ(invoke(ui->view(), "get_page_security_info", "{tabId: 'tab-1'}"),
                R"({"ok":true,"value":{"origin":")" + server.origin() +
                    R"(","secureHttps":false,"location":"unknown","camera":"unknown","microphone":"unknown","playingAudio":false}})");
    }
    {
      SCOPED_TRACE("the security probe reports the states the engine answers for each permission");
      auto probed = open_tab("tab-7", "/plain");
      // The engine asks the browser for the location permission's state; the
      // test answers as a person's settings would. Camera and microphone it
      // answers itself: prompt, for a page that has not asked.
      g_signal_connect(probed->view(), "query-permission-state",
                       G_CALLBACK(+[](WebKitWebView*, WebKitPermissionStateQuery* query, gpointer) -> gboolean {
                         // Returning TRUE tells WebKit that the query has been dealt with.
                         // Whatever is not geolocation is denied, so the prompt expected for
                         // camera and microphone below could not have come from this handler.
                         const std::string name = webkit_permission_state_query_get_name(query);
                         webkit_permission_state_query_finish(query, name == "geolocation"
                                                                         ? WEBKIT_PERMISSION_STATE_GRANTED
                                                                         : WEBKIT_PERMISSION_STATE_DENIED);
                         return TRUE;
                       }),
                       nullptr);
      const auto info = [&](const std::string& tab) {
        return invoke(ui->view(), "get_page_security_info", "{tabId: '" + tab + "'}");
      };
      const auto answer = [&](const std::string& states, bool playing) {
        return R"({"ok":true,"value":{"origin":")" + server.origin() + R"(","secureHttps":false,)" + states +
               R"(,"playingAudio":)" + (playing ? "true" : "false") + "}}";
      };
      // The first call starts the queries, which answer after it.
      EXPECT_EQ(info("tab-7"), answer(R"("location":"unknown","camera":"unknown","microphone":"unknown")", false));
      // Each pass calls the command again. The probe keeps the states of the queries that have
      // finished, and a later call picks them up.
      EXPECT_TRUE(iterate_until([&] {
        return info("tab-7") == answer(R"("location":"granted","camera":"prompt","microphone":"prompt")", false);
      })) << info("tab-7");

      SCOPED_TRACE("a query that fails is unsupported, and a change is seen without a new query");
      auto changing = open_tab("tab-8", "/plain");
      // The probe's world gets a stand-in Permissions API that the test steers.
      EXPECT_TRUE(changing
                      ->evaluate_script(
                          "window.__queries = []; window.__statuses = {};"
                          "navigator.permissions.query = ({name}) => {"
                          "  window.__queries.push(name);"
                          "  if (name === 'camera') return Promise.reject(new TypeError('no camera here'));"
                          "  const status = new EventTarget(); status.state = 'prompt';"
                          "  window.__statuses[name] = status; return Promise.resolve(status);"
                          "};",
                          ScriptWorld::kIsolated)
                      .ok());
      EXPECT_EQ(info("tab-8"), answer(R"("location":"unknown","camera":"unknown","microphone":"unknown")", false));
      EXPECT_TRUE(iterate_until([&] {
        return info("tab-8") == answer(R"("location":"prompt","camera":"unsupported","microphone":"prompt")", false);
      })) << info("tab-8");
      // The state is changed before the event is sent, because a listener that reads the state on
      // the event would otherwise still see prompt.
      EXPECT_TRUE(changing
                      ->evaluate_script(
                          "const status = window.__statuses.geolocation; status.state = 'denied';"
                          "status.dispatchEvent(new Event('change'));",
                          ScriptWorld::kIsolated)
                      .ok());
      EXPECT_TRUE(iterate_until([&] {
        return info("tab-8") == answer(R"("location":"denied","camera":"unsupported","microphone":"prompt")", false);
      })) << info("tab-8");
      // Each permission was asked for once, the failed one included.
      std::string queries;
      changing->evaluate_script_with_result("JSON.stringify(window.__queries)", ScriptWorld::kIsolated,
                                            [&](Result<std::string> value) { queries = value ? *value : "error"; });
      EXPECT_TRUE(iterate_until([&] { return !queries.empty(); }));
      // The list is encoded twice, once by the script's own JSON.stringify and once when its
      // result is handed over as JSON text, hence the escaped quotes.
      EXPECT_EQ(queries, R"("[\"geolocation\",\"camera\",\"microphone\"]")");
    }
    {
      SCOPED_TRACE("playing audio is sound that can be heard");
      auto media = open_tab("tab-9", "/media");
      const auto playing = [&]() {
        // Looks for this one flag and ignores the permission states in the same answer, which may
        // change between calls.
        const std::string got = invoke(ui->view(), "get_page_security_info", "{tabId: 'tab-9'}");
        return got.find(R"("playingAudio":true)") != std::string::npos;
      };
      const std::string started =
          run_in_page(media->view(), "const a = document.getElementById('sound');"
                                     "try { await a.play(); return 'playing'; } catch (e) { return String(e); }");
      if (started != R"("playing")") {
        // GTEST_SKIP would mark the whole run as skipped, and its bare return does not fit this
        // lambda, so the block prints the reason and the scenarios after it still run.
        std::printf("skipped: this engine cannot play sound here (%s)\n", started.c_str());
      } else {
        struct Case {
          const char* name;
          const char* change;  // a script in the page
          bool heard;
        };
        // The rows act on one audio element in order, and each starts from what the last one left.
        // The paused row first turns the volume up again, so that the pause is the one reason for
        // silence. The file holds nothing but silence and still counts as playing, so the
        // element's state decides and not its samples.
        const Case cases[] = {
            {"playing", "a.muted = false; a.volume = 1;", true},
            {"muted", "a.muted = true;", false},
            {"at volume 0", "a.muted = false; a.volume = 0;", false},
            {"paused", "a.volume = 1; a.pause();", false},
            {"playing again", "await a.play();", true},
        };
        for (const Case& c : cases) {
          SCOPED_TRACE(c.name);
          run_in_page(media->view(), std::string("const a = document.getElementById('sound');") + c.change +
                                         "return null;");
          // A change made in the page may take a moment to show in the probe's answer, so it is
          // asked for up to five seconds.
          EXPECT_TRUE(iterate_until([&] { return playing() == c.heard; }, std::chrono::seconds(5)));
        }
      }
    }
    {
      SCOPED_TRACE("the favicon script finds the page's icon, or the site's, or none");
      struct Case {
        const char* tab;
        std::string path;  // empty: a blank tab
        std::string icon;  // the image's data URL
      };
      auto image = [](std::string_view icon_path) {
        return browser::image_data_url("image/png", icon_body(icon_path));
      };
      // /page names no icon and has replaced JSON.stringify, and it still yields the site's own
      // icon, so the favicon script does not depend on what the page did to it.
      const Case cases[] = {
          {"tab-10", "/icon-shortcut", image("/shortcut.ico")},
          {"tab-11", "/icon-shortcut-upper", image("/upper.ico")},
          // Only a touch icon: the site's own icon.
          {"tab-12", "/icon-apple", image("/favicon.ico")},
          {"tab-13", "/page", image("/favicon.ico")},
          // A page that is not http(s) has no icon of its own to offer.
          {"tab-14", "", ""},
      };
      for (const Case& c : cases) {
        SCOPED_TRACE(c.tab);
        // open_tab puts the server's origin in front of its path, so a blank tab is made by hand:
        // the webview is at about:blank while the record has an empty URL.
        if (c.path.empty()) {
          EXPECT_TRUE(browser::create_tab_webview(shell, state, c.tab, "about:blank", {220, 64, 600, 400}, false,
                                                  "main", false)
                          .ok());
          (*state.tabs->lock())->push_back(browser::new_window_tab(c.tab, "", false, false, "main"));
          auto view = std::static_pointer_cast<GtkWebviewImpl>(shell.webview(std::string("page-") + c.tab));
          EXPECT_TRUE(iterate_until([&] { return !webkit_web_view_is_loading(view->view()) && !view->url().empty(); }));
        } else {
          open_tab(c.tab, c.path);
        }
        // A tab without an icon is a success with an empty string, not an error.
        EXPECT_EQ(invoke(ui->view(), "get_tab_favicon", std::string("{tabId: '") + c.tab + "'}"),
                  R"({"ok":true,"value":")" + c.icon + R"("})");
      }
    }
    {
      SCOPED_TRACE("the address-suggestions popup shows its rows under the anchor and keeps the focus away");
      const std::string rows =
          "[{url: '" + server.origin() + "/page?chosen', title: 'Example & co', source: 'History'},"
          " {url: 'two words', title: 'Search', source: 'History'}]";
      EXPECT_EQ(invoke(ui->view(), "control_address_suggestions_popover",
                       "{action: 'show', anchor: {x: 30, y: 10, width: 400, height: 28}, rows: " + rows +
                           ", selectedIndex: 1}"),
                R"({"ok":true,"value":null})");
      // Rows sent while the popup's page is still loading are the ones it shows.
      const std::string later_rows =
          "[{url: '" + server.origin() + "/page?chosen', title: 'Example & co', source: 'History'},"
          " {url: 'later words', title: 'Sent while loading', source: 'History'}]";
      EXPECT_EQ(invoke(ui->view(), "control_address_suggestions_popover",
                       "{action: 'show', anchor: {x: 30, y: 10, width: 400, height: 28}, rows: " + later_rows +
                           ", selectedIndex: 1}"),
                R"({"ok":true,"value":null})");
      // The popup's label ends with the label of the window that owns it.
      auto popup = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("address-suggestions-main"));
      EXPECT_TRUE(popup);
      if (popup) {
        // This title occurs in the second set of rows alone, so finding it shows that they took
        // the place of the first.
        EXPECT_TRUE(iterate_until([&] {
          return !webkit_web_view_is_loading(popup->view()) && !popup->url().empty() &&
                 run_in_page(popup->view(), "return document.body.innerText.includes('Sent while loading');") == "true";
        }));
        EXPECT_TRUE(popup->url().starts_with("zelo://app/index.html?page=address-suggestions&owner=main&initial="));
        // The popup is as wide as the anchor it was given.
        EXPECT_EQ(gtk_widget_get_width(popup->widget()), 400);
        EXPECT_EQ(gtk_widget_get_height(popup->widget()), 108);
        EXPECT_TRUE(shell.window("main")->is_focused());
        EXPECT_FALSE(gtk_widget_has_focus(popup->widget()));
        // The popup page may only select; it reaches nothing else.
        EXPECT_EQ(invoke(popup->view(), "get_browser_state", "{}"),
                  R"({"ok":false,"error":"Command get_browser_state not allowed by ACL"})");

        // A click on the first row sends the window's active tab there and
        // closes the popup.
        EXPECT_TRUE(testing_support::click_in_widget(popup->widget(), 100, 24));
        // The popup closing is the sign that the choice was handled, so the records are read after
        // it.
        EXPECT_TRUE(iterate_until([&] { return !shell.webview("address-suggestions-main"); }));
        const std::string chosen = server.origin() + "/page?chosen";
        // Returns a copy of the record, or an empty one when no tab in main is active; the check
        // of the id then fails in plain words.
        auto active = [&] {
          for (const auto& record : **state.tabs->lock()) {
            if (record.active && record.window_label == "main") return record;
          }
          return records::BrowserTab{};
        };
        // tab-5 has been active since the link scenario. The second row was sent as the selected
        // one, index 1, yet the address of the first is opened: the click decides, not the
        // selection.
        EXPECT_EQ(active().id, "tab-5");
        EXPECT_EQ(active().url, chosen);
        auto tab = std::static_pointer_cast<GtkWebviewImpl>(shell.webview("page-tab-5"));
        // The record has the new address first, and the webview follows when its navigation gets
        // under way, so this one is waited for.
        EXPECT_TRUE(iterate_until([&] { return tab->url() == chosen; }));
      }
      // The popup is already gone here, and closing it again still succeeds, so the UI may send
      // this without knowing whether one is open.
      EXPECT_EQ(invoke(ui->view(), "control_address_suggestions_popover",
                       "{action: 'close', anchor: {x: 30, y: 10, width: 400, height: 28}, rows: [], selectedIndex: 0}"),
                R"({"ok":true,"value":null})");
      EXPECT_FALSE(shell.webview("address-suggestions-main"));
    }
    // run returns once this window has closed, and the checks below it need the result.
    shell.window("main")->close().ok();
    return {};
  });
  EXPECT_TRUE(ran.ok()) << (ran.ok() ? "" : ran.message());
  // Flatpak places this file in its sandboxes, so its absence shows that the scenarios ran outside
  // one.
  EXPECT_FALSE(std::filesystem::exists("/.flatpak-info"));
}

}  // namespace
}  // namespace zelo::shell::gtk

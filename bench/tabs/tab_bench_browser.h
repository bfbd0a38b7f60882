#pragma once

// What the tab benchmarks share: the browser assembled on the real GTK shell
// as the program assembles it (set-up, command dispatcher, the UI page), a
// page server on 127.0.0.1, and a bare window for the baseline, in which
// plain WebKit webviews are placed the way the browser places its tabs.
// main() (tab_bench_main.cpp) starts all of it and runs the benchmarks inside
// the running application: the GTK shell runs once per process.

#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <chrono>
#include <map>
#include <string>

#include "browser_state/browser_state.h"
#include "local_http_server.h"
#include "records/browser_tab.h"
#include "base/result.h"
#include "shell_gtk/gtk_shell.h"

namespace zelo::bench {

using Clock = std::chrono::steady_clock;

// The label of the browser window the benchmarks use.
inline constexpr const char* kWindow = "main";

// A top-level window holding plain webviews in an overlay, each at the
// rectangle it was given, like the browser's window holds its tabs.
class BareWindow {
 public:
  BareWindow(int width, int height);
  ~BareWindow();
  BareWindow(const BareWindow&) = delete;
  BareWindow& operator=(const BareWindow&) = delete;

  // A new webview at `place`, focused, loading `url`. Its page can post to
  // `window.webkit.messageHandlers.bare`, which answers null at once.
  WebKitWebView* add(const std::string& url, const records::ViewBounds& place);
  void move(WebKitWebView* view, const records::ViewBounds& place);
  void remove(WebKitWebView* view);

 private:
  static gboolean position(GtkOverlay* overlay, GtkWidget* child, GdkRectangle* allocation,
                           gpointer self);

  GtkWindow* window_ = nullptr;
  GtkOverlay* overlay_ = nullptr;
  std::map<GtkWidget*, GdkRectangle> places_;
};

struct TabBenchBrowser {
  shell::gtk::GtkShell& shell;
  browser::BrowserState& state;
  testing_support::LocalHttpServer& server;
  BareWindow& bare;

  // The tab area of the browser window, as its UI reported it.
  records::ViewBounds tab_area() const;
  // Where the browser parks a tab that is not on screen.
  records::ViewBounds parked_area() const;
  // The engine's webview of a tab, or null.
  WebKitWebView* tab_view(const std::string& tab_id) const;
};

// The script a page of the bench server runs for its path ("" for none).
std::string page_script(const std::string& path);

// The running browser; valid while the benchmarks run.
TabBenchBrowser& tab_bench_browser();

// Counts the webviews it watches until each has finished one load.
class LoadWatch {
 public:
  // Call before the main loop runs again after the load was started.
  void watch(WebKitWebView* view);
  // Runs the main loop until every watched load has finished; false after
  // `limit` without that.
  bool wait(std::chrono::seconds limit = std::chrono::seconds(60));

 private:
  static void on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self);
  int pending_ = 0;
};

// Runs the main loop for `time`.
void run_main_loop_for(std::chrono::milliseconds time);

// Runs the main loop until the view's page has the title; false after
// `limit` without it.
bool run_main_loop_until_title(WebKitWebView* view, const std::string& title, std::chrono::seconds limit);

// Runs the main loop until no task of the browser runs and a quiet gap
// passed twice with none starting (bounded to a minute): what one side left
// to do never runs during the other side's turn.
void wait_until_quiet(TabBenchBrowser& browser);

// The longest time the main loop went without running its 1 ms timeout while
// the meter ran: how long the loop stalled at worst.
class StallMeter {
 public:
  StallMeter();
  ~StallMeter();
  StallMeter(const StallMeter&) = delete;
  StallMeter& operator=(const StallMeter&) = delete;

  // Up to now, the time since the last tick included.
  Clock::duration longest() const;

 private:
  static gboolean tick(gpointer self);
  guint source_ = 0;
  Clock::time_point last_;
  Clock::duration longest_{};
};

// The proportional set size of this process in KiB (its own memory, not its
// web processes'), after free heap pages went back to the system.
double own_pss_kib();

}  // namespace zelo::bench

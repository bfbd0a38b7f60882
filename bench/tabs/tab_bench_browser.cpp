/*
 * Drives the GTK main loop by hand for the tab benchmarks and measures what happens while it runs.
 * The bare window keeps a rectangle per webview in a map, and GTK asks for it each time the
 * overlay is laid out, so a placement change is a map write followed by a layout pass. The waiting
 * helpers iterate the default main context on the calling thread until a flag, a count, a title or
 * a deadline ends them; other sources on that context keep running meanwhile. The stall meter
 * ticks on the same context, so it only advances while one of these loops, or the application's
 * own, is running.
 */
#include "tab_bench_browser.h"

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "browser_state/tabs/list/labels.h"
#include "browser/tabs/layout/tab_layout.h"
#include "browser_state/tabs/list/tab_records.h"
#include "shell_gtk/gtk_internal.h"
#include "browser_state/tabs/window/window_tabs.h"

namespace zelo::bench {
namespace {

// Rounds to whole pixels and keeps each side at least 1: a width of 0.4 rounds to 0 and becomes 1,
// while x and y may be negative.
GdkRectangle rectangle(const records::ViewBounds& place) {
  return GdkRectangle{static_cast<int>(std::lround(place.x)), static_cast<int>(std::lround(place.y)),
                      std::max(1, static_cast<int>(std::lround(place.width))),
                      std::max(1, static_cast<int>(std::lround(place.height)))};
}

}  // namespace

BareWindow::BareWindow(int width, int height) {
  window_ = GTK_WINDOW(gtk_window_new());
  gtk_window_set_title(window_, "Bare webviews");
  gtk_window_set_default_size(window_, width, height);
  overlay_ = GTK_OVERLAY(gtk_overlay_new());
  gtk_overlay_set_child(overlay_, gtk_box_new(GTK_ORIENTATION_VERTICAL, 0));
  g_signal_connect(overlay_, "get-child-position", G_CALLBACK(position), this);
  gtk_window_set_child(window_, GTK_WIDGET(overlay_));
  gtk_window_present(window_);
}

// The window goes while `places_` still exists, since members are destroyed after this body.
BareWindow::~BareWindow() { gtk_window_destroy(window_); }

WebKitWebView* BareWindow::add(const std::string& url, const records::ViewBounds& place) {
  WebKitWebView* view = WEBKIT_WEB_VIEW(webkit_web_view_new());
  WebKitUserContentManager* content = webkit_web_view_get_user_content_manager(view);
  webkit_user_content_manager_register_script_message_handler_with_reply(content, "bare", nullptr);
  g_signal_connect(content, "script-message-with-reply-received::bare",
                   G_CALLBACK(+[](WebKitUserContentManager*, JSCValue* message, WebKitScriptMessageReply* reply,
                                  gpointer) -> gboolean {
                     JSCValue* answer = jsc_value_new_null(jsc_value_get_context(message));
                     webkit_script_message_reply_return_value(reply, answer);
                     g_object_unref(answer);
                     return TRUE;
                   }),
                   nullptr);
  // Recorded before the view joins the overlay, so that the first layout already finds its
  // rectangle.
  places_[GTK_WIDGET(view)] = rectangle(place);
  gtk_overlay_add_overlay(overlay_, GTK_WIDGET(view));
  webkit_web_view_load_uri(view, url.c_str());
  gtk_widget_grab_focus(GTK_WIDGET(view));
  return view;
}

void BareWindow::move(WebKitWebView* view, const records::ViewBounds& place) {
  places_[GTK_WIDGET(view)] = rectangle(place);
  // `position` is only asked during allocation; without this the new rectangle would wait for some
  // other layout.
  gtk_widget_queue_allocate(GTK_WIDGET(overlay_));
}

void BareWindow::remove(WebKitWebView* view) {
  places_.erase(GTK_WIDGET(view));
  gtk_overlay_remove_overlay(overlay_, GTK_WIDGET(view));
}

gboolean BareWindow::position(GtkOverlay*, GtkWidget* child, GdkRectangle* allocation,
                              gpointer self) {
  const auto& places = static_cast<BareWindow*>(self)->places_;
  auto found = places.find(child);
  // FALSE leaves the child to GTK's default placement by its alignment.
  if (found == places.end()) return FALSE;
  *allocation = found->second;
  return TRUE;
}

// Before the UI has reported bounds this is an all-zero rectangle, which `rectangle` would turn
// into 1 by 1 pixel.
records::ViewBounds TabBenchBrowser::tab_area() const {
  auto area = browser::browser_bounds(state, kWindow);
  return area ? *area : records::ViewBounds{};
}

// Keeps the size of the visible area, so parking a view moves it without resizing its page.
records::ViewBounds TabBenchBrowser::parked_area() const {
  const records::ViewBounds area = tab_area();
  return {browser::kParkedX, browser::kParkedY, area.width, area.height};
}

WebKitWebView* TabBenchBrowser::tab_view(const std::string& tab_id) const {
  auto webview = std::static_pointer_cast<shell::gtk::GtkWebviewImpl>(
      shell.webview(browser::tab_webview_label(tab_id)));
  return webview ? webview->view() : nullptr;
}

void LoadWatch::watch(WebKitWebView* view) {
  ++pending_;
  g_signal_connect(view, "load-changed", G_CALLBACK(on_load_changed), this);
}

bool LoadWatch::wait(std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  // Wakes the loop now and then, so the deadline is seen without an event.
  const guint tick = g_timeout_add(100, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (pending_ > 0 && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  return pending_ == 0;
}

void LoadWatch::on_load_changed(WebKitWebView* view, WebKitLoadEvent event, gpointer self) {
  if (event != WEBKIT_LOAD_FINISHED) return;
  // One load counts once: a second load in the same view would otherwise lower `pending_` again.
  // WebKit also reports a failed load as finished, so failures end the wait too.
  g_signal_handlers_disconnect_by_func(view, reinterpret_cast<gpointer>(on_load_changed), self);
  --static_cast<LoadWatch*>(self)->pending_;
}

void run_main_loop_for(std::chrono::milliseconds time) {
  bool done = false;
  // The callback writes to a local, which is valid because the loop below cannot end before the
  // callback has run.
  g_timeout_add(
      static_cast<guint>(time.count()),
      +[](gpointer flag) -> gboolean {
        *static_cast<bool*>(flag) = true;
        return G_SOURCE_REMOVE;
      },
      &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
}

bool run_main_loop_until_title(WebKitWebView* view, const std::string& title, std::chrono::seconds limit) {
  const auto deadline = Clock::now() + limit;
  const auto has_title = [&] {
    const char* now = webkit_web_view_get_title(view);
    return now != nullptr && title == now;
  };
  // Wakes the loop now and then, so the deadline is seen without an event.
  const guint tick = g_timeout_add(100, +[](gpointer) -> gboolean { return G_SOURCE_CONTINUE; }, nullptr);
  while (!has_title() && Clock::now() < deadline) g_main_context_iteration(nullptr, TRUE);
  g_source_remove(tick);
  // Asked again rather than inferred from the deadline, so a title set by the last iteration still
  // counts.
  return has_title();
}

void wait_until_quiet(TabBenchBrowser& browser) {
  constexpr std::chrono::milliseconds kQuietGap{250};
  const auto deadline = Clock::now() + std::chrono::minutes(1);
  int quiet_gaps = 0;
  while (quiet_gaps < 2 && Clock::now() < deadline) {
    run_main_loop_for(kQuietGap);
    // Looks only at the end of each gap, and a busy look starts the count over: idle, busy, idle,
    // idle takes four gaps, about one second.
    quiet_gaps = browser.shell.tasks().idle() ? quiet_gaps + 1 : 0;
  }
}

StallMeter::StallMeter() : last_(Clock::now()) { source_ = g_timeout_add(1, tick, this); }

StallMeter::~StallMeter() { g_source_remove(source_); }

// Includes the gap still open: with ticks at 0, 1 and 40 ms and a call at 100 ms, the recorded 39
// ms loses to the open 60 ms.
Clock::duration StallMeter::longest() const { return std::max(longest_, Clock::now() - last_); }

gboolean StallMeter::tick(gpointer self) {
  auto* meter = static_cast<StallMeter*>(self);
  const auto now = Clock::now();
  meter->longest_ = std::max(meter->longest_, now - meter->last_);
  meter->last_ = now;
  return G_SOURCE_CONTINUE;
}

double own_pss_kib() {
  malloc_trim(0);
  std::ifstream rollup("/proc/self/smaps_rollup");
  std::string key;
  double kib = 0;
  while (rollup >> key) {
    // The whole key must match, so `Pss_Anon:` and similar lines are skipped, as is the address
    // range on the first line. A file that cannot be read gives 0.
    if (key == "Pss:") {
      rollup >> kib;
      return kib;
    }
    rollup.ignore(4096, '\n');
  }
  return 0;
}

}  // namespace zelo::bench

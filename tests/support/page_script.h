#pragma once

// Running scripts in a page of the GTK shell from a test: the main loop
// turns until the page answers or the wait gives up.

#include <gtest/gtest.h>
#include <webkit/webkit.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace zelo::shell::gtk {

// The outcome of an async function run in a page: its value as JSON, or the
// error it threw.
struct PageOutcome {
  bool ok = false;
  std::string text;
};

inline void iterate_until(const bool& done, std::chrono::seconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done && std::chrono::steady_clock::now() < deadline) {
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// Turns the main loop until `done` holds or the time is up; true when it held.
inline bool wait_until(const std::function<bool()>& done,
                       std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    g_main_context_iteration(nullptr, FALSE);
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// What a callback fills in after the wait for it may have given up: the
// callback owns a reference, so a late answer never writes into a dead frame.
template <class T>
struct Pending {
  bool done = false;
  T value{};
};

template <class T>
using PendingRef = std::shared_ptr<Pending<T>>;

// A GLib callback's user data that keeps `pending` alive until the callback
// takes it back with `take_pending`.
template <class T>
gpointer hold_pending(const PendingRef<T>& pending) {
  return new PendingRef<T>(pending);
}

template <class T>
PendingRef<T> take_pending(gpointer data) {
  std::unique_ptr<PendingRef<T>> held(static_cast<PendingRef<T>*>(data));
  return *held;
}

// Runs `body` as an async function in the page (or in the named script
// world) and waits for its value.
inline PageOutcome run_in_page(WebKitWebView* view, const std::string& body,
                               std::chrono::seconds limit = std::chrono::seconds(60),
                               const char* world = nullptr) {
  auto run = std::make_shared<Pending<PageOutcome>>();
  // The page writes the value as JSON itself, so keys keep their order.
  const std::string wrapped =
      "const run = async () => {\n" + body + "\n};\nreturn JSON.stringify(await run());";
  webkit_web_view_call_async_javascript_function(
      view, wrapped.c_str(), -1, nullptr, world, nullptr, nullptr,
      +[](GObject* source, GAsyncResult* result, gpointer data) {
        const auto run = take_pending<PageOutcome>(data);
        GError* error = nullptr;
        JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error);
        if (value == nullptr) {
          run->value = {false, error != nullptr ? error->message : "no value"};
          g_clear_error(&error);
        } else {
          char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : nullptr;
          run->value = {true, text != nullptr ? text : "undefined"};
          g_free(text);
          g_object_unref(value);
        }
        run->done = true;
      },
      hold_pending(run));
  iterate_until(run->done, limit);
  EXPECT_TRUE(run->done) << "the page did not answer: " << body;
  return run->value;
}

}  // namespace zelo::shell::gtk

// What the engine reports of a webview, delivered by the test: navigations,
// loads, titles, new-window requests, downloads and keys.

#include "shell/testing/in_memory_webview.h"

#include <cassert>

#include "shell/testing/in_memory_shell.h"

namespace zelo::shell::testing {

// With no hook the navigation is allowed. The stored URL does not change here, only in
// deliver_page_load.
bool InMemoryWebview::deliver_navigation(const std::string& url) {
  assert(shell_.is_main_thread());
  return !hooks_.navigation || hooks_.navigation(url);
}

void InMemoryWebview::deliver_page_load(const std::string& url, LoadPhase phase) {
  assert(shell_.is_main_thread());
  // Set before the hook and in each phase, so a command invoked from the hook already carries the
  // new URL as its document.
  url_ = url;
  if (hooks_.page_load) hooks_.page_load(*this, url, phase);
}

void InMemoryWebview::deliver_title(const std::string& title) {
  assert(shell_.is_main_thread());
  if (hooks_.title_changed) hooks_.title_changed(*this, title);
}

void InMemoryWebview::deliver_new_window(const std::string& url) {
  assert(shell_.is_main_thread());
  if (hooks_.new_window) hooks_.new_window(url);
}

bool InMemoryWebview::deliver_download(DownloadEvent& event) {
  assert(shell_.is_main_thread());
  // With no hook, a finished event gives true and any other kind gives false.
  if (!hooks_.download) return event.kind == DownloadEvent::Kind::kFinished;
  return hooks_.download(*this, event);
}

bool InMemoryWebview::deliver_key(const KeyPress& key) {
  assert(shell_.is_main_thread());
  if (closed_ || !key_handler_) return true;
  // A copy is called, so a handler that replaces or clears key_handler_ does not destroy itself
  // while running. The result is inverted: a handler returning true makes this false.
  KeyHandler handler = key_handler_;
  return !handler(key);
}

}  // namespace zelo::shell::testing

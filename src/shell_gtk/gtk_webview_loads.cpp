// What a webview loads: the loads it is asked for, the first load that waits
// for its window's UI, and what the engine reports of them (start, commit,
// finish, a changed address or title).

#define G_LOG_DOMAIN "zelo-shell"

#include <utility>

#include "shell_gtk/gtk_internal.h"

namespace zelo::shell::gtk {
namespace {

bool is_web_url(std::string_view url) {
  return url.starts_with("http:") || url.starts_with("https:");
}

std::string html_text(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// What a tab shows for an address the engine will not load.
std::string refused_address_page(std::string_view url) {
  const std::string address = html_text(url);
  return "<!doctype html><html><head><meta charset='utf-8'><title>" + address +
         "</title></head><body style='font:16px sans-serif;margin:48px;color:#222;background:#fff'>"
         "<h1 style='font-size:24px'>This page could not be loaded</h1>"
         "<p>The browser does not connect to " + address +
         ": its port is reserved for another kind of service.</p></body></html>";
}

// The address of the blank page a webview starts with, or none yet.
bool is_blank_address(std::string_view url) { return url.empty() || url == "about:blank"; }

}  // namespace

Result<void> GtkWebviewImpl::navigate(const std::string& url) {
  return with_view([this, &url](WebKitWebView* view) -> Result<void> {
    waiting_url_.reset();
    // WebKit reports the blank page's own events, and even the start of this
    // load, under the blank address when they come after this call.
    blank_page_replaced_ = !is_blank_address(url);
    webkit_web_view_load_uri(view, url.c_str());
    return {};
  });
}

Result<void> GtkWebviewImpl::reload() {
  return with_view([this](WebKitWebView* view) -> Result<void> {
    if (waiting_url_) {
      load_waiting();
    } else {
      webkit_web_view_reload(view);
    }
    return {};
  });
}

void GtkWebviewImpl::wait_to_load(std::string url) {
  waiting_url_ = std::move(url);
  unmapped_until_loaded_ = true;
  gtk_widget_set_visible(widget(), FALSE);
}

void GtkWebviewImpl::map_after_waiting() {
  if (!std::exchange(unmapped_until_loaded_, false) || view_ == nullptr) return;
  gtk_widget_set_visible(widget(), TRUE);
}

bool GtkWebviewImpl::load_waiting() {
  if (!waiting_url_ || view_ == nullptr) return false;
  const std::string url = *std::exchange(waiting_url_, std::nullopt);
  webkit_web_view_load_uri(view_, url.c_str());
  return true;
}

Result<void> GtkWebviewImpl::go_back() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    webkit_web_view_go_back(view);
    return {};
  });
}

Result<void> GtkWebviewImpl::go_forward() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    webkit_web_view_go_forward(view);
    return {};
  });
}

Result<void> GtkWebviewImpl::stop_loading() {
  return with_view([](WebKitWebView* view) -> Result<void> {
    webkit_web_view_stop_loading(view);
    return {};
  });
}

void GtkWebviewImpl::on_load_changed(WebKitLoadEvent event) {
  const char* uri = webkit_web_view_get_uri(view_);
  std::string url = uri != nullptr ? uri : "";
  if (event == WEBKIT_LOAD_STARTED) started_url_ = url;
  if (event == WEBKIT_LOAD_COMMITTED) {
    on_document_committed();
    std::string previous;
    {
      std::lock_guard lock(mutex_);
      previous = std::exchange(committed_url_, url);
    }
    // The engine refuses some addresses (ports of other protocols) without
    // reporting a failure: the load it was asked for commits an empty
    // document instead. The person is told, as for any other failed load.
    if (!ui_ && url == "about:blank" && started_url_ != previous && is_web_url(started_url_)) {
      webkit_web_view_load_alternate_html(view_, refused_address_page(started_url_).c_str(),
                                          started_url_.c_str(), nullptr);
      return;
    }
  }
  if (event == WEBKIT_LOAD_FINISHED) {
    g_debug("load of %s finished", label_.c_str());
    if (auto waiting = std::exchange(events_before_load_, std::nullopt)) {
      for (const auto& [name, payload] : *waiting) deliver_event(name, payload);
    }
    map_after_waiting();
    if (auto shell = shell_.lock()) {
      if (auto window = shell->find_window(window_label_)) window->on_load_finished(*this);
    }
  }
  if (!is_blank_address(url)) {
    blank_page_replaced_ = false;
  } else if (blank_page_replaced_) {
    return;
  }
  if (!hooks_.page_load) return;
  if (event == WEBKIT_LOAD_STARTED) hooks_.page_load(*this, url, LoadPhase::kStarted);
  if (event == WEBKIT_LOAD_FINISHED) hooks_.page_load(*this, url, LoadPhase::kFinished);
}

void GtkWebviewImpl::on_uri_changed() {
  // A same-document navigation (history.pushState, a fragment) changes the
  // URL without a new load; a new load's URL counts from its commit.
  if (webkit_web_view_is_loading(view_)) return;
  const char* uri = webkit_web_view_get_uri(view_);
  std::lock_guard lock(mutex_);
  committed_url_ = uri != nullptr ? uri : "";
}

void GtkWebviewImpl::on_title_changed() {
  if (!hooks_.title_changed) return;
  const char* title = webkit_web_view_get_title(view_);
  hooks_.title_changed(*this, title != nullptr ? title : "");
}

}  // namespace zelo::shell::gtk

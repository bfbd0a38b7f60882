// A window's record: its title, focus and close, and the child webviews and
// popups it holds.

#include "shell/testing/in_memory_window.h"

#include <cmath>
#include <utility>

#include "shell/app_origin.h"
#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Holds a window's record and owns its webviews: a UI webview made together with the window, then
// children and popups added on request. A new child or popup is checked, registered with the shell
// and then put in the window's own list. Closing takes all of them down and then has the shell
// forget the window. After that, calls that would change the window fail, except a repeated close,
// which succeeds.
InMemoryWindow::InMemoryWindow(InMemoryShell& shell, WindowSettings settings)
    : shell_(shell),
      label_(settings.label),
      title_(std::move(settings.title)),
      width_(settings.width),
      height_(settings.height) {
  WebviewSettings ui;
  ui.url = std::string(kAppOrigin) + "/" + settings.page;
  // The UI webview carries the window's label both as its own and as that of its window. Unlike
  // children and popups, it is not passed to register_webview here.
  ui_ = std::make_shared<InMemoryWebview>(shell, label_, label_, InMemoryWebview::Kind::kUi,
                                          std::move(ui));
}

std::string InMemoryWindow::title() const {
  return shell_.on_main([&] { return title_; });
}

Result<void> InMemoryWindow::set_title(const std::string& title) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Browser window is unavailable");
    title_ = title;
    return {};
  });
}

bool InMemoryWindow::is_focused() const {
  return shell_.on_main([&] {
    std::lock_guard lock(shell_.registry_mutex_);
    return shell_.focused_ == label_;
  });
}

Result<void> InMemoryWindow::focus() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Browser window is unavailable");
    shell_.set_focus(label_);
    return {};
  });
}

Result<void> InMemoryWindow::close() {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return {};
    // Set first, so a nested close reached from the steps below returns at once.
    closed_ = true;
    // The fields are set directly because child->close() can be refused, and it would erase the
    // child from children_ in the middle of this loop.
    for (auto& child : children_) {
      child->closed_ = true;
      child->fail_pending_scripts();
      shell_.unregister_webview(child->label_);
    }
    children_.clear();
    for (auto& popup : popup_webviews_) {
      popup->closed_ = true;
      popup->fail_pending_scripts();
      shell_.unregister_webview(popup->label_);
    }
    popup_webviews_.clear();
    // close() on a UI webview returns an error, so the window marks it closed itself. ui_ keeps
    // its pointer, and ui_webview() still returns the closed view.
    ui_->closed_ = true;
    ui_->fail_pending_scripts();
    shell_.forget_window(label_);
    return {};
  });
}

std::shared_ptr<Webview> InMemoryWindow::ui_webview() const { return ui_; }

std::vector<std::shared_ptr<Webview>> InMemoryWindow::child_webviews() const {
  return shell_.on_main([&] {
    return std::vector<std::shared_ptr<Webview>>(children_.begin(), children_.end());
  });
}

Result<std::shared_ptr<Webview>> InMemoryWindow::create_child_webview(WebviewSettings settings) {
  return shell_.on_main([&]() -> Result<std::shared_ptr<Webview>> {
    if (closed_) return Error("Browser window is unavailable");
    if (settings.label.empty()) return Error("A webview needs a label");
    if (shell_.label_taken(settings.label)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    // Asked only once the label is known to be non-empty and free, so a request that fails those
    // checks does not get this far.
    if (auto refused = shell_.take_refusal(shell_.refused_creations_, settings.label)) return Error(*refused);
    // Focus and label are copied before settings is moved into the webview; the label would be in
    // a moved-from state afterwards.
    const bool take_focus = settings.focus;
    auto label = settings.label;
    auto webview = std::make_shared<InMemoryWebview>(shell_, label, label_,
                                                     InMemoryWebview::Kind::kChild, std::move(settings));
    shell_.register_webview(webview);
    children_.push_back(webview);
    if (take_focus) {
      std::lock_guard lock(shell_.registry_mutex_);
      shell_.focused_child_[label_] = label;
    }
    return std::shared_ptr<Webview>(webview);
  });
}

Result<std::shared_ptr<Webview>> InMemoryWindow::show_popup(PopupSettings settings) {
  return shell_.on_main([&]() -> Result<std::shared_ptr<Webview>> {
    if (closed_) return Error("Browser window is unavailable");
    const LogicalRect& b = settings.bounds;
    // NaN compares false with every number, so the size tests alone would let it through. A width
    // of 1 passes and 0.5 fails, while x and y may be negative.
    if (!(std::isfinite(b.x) && std::isfinite(b.y) && std::isfinite(b.width) &&
          std::isfinite(b.height)) ||
        b.width < 1 || b.height < 1) {
      return Error("Invalid popup bounds");
    }
    // A label this window already uses for a popup moves that popup: only its bounds change, and
    // the page in settings is ignored. This comes before label_taken, which would otherwise turn
    // the repeat into an error.
    for (const auto& popup : popup_webviews_) {
      if (popup->label_ != settings.label) continue;
      popup->bounds_ = b;
      return std::shared_ptr<Webview>(popup);
    }
    if (settings.label.empty()) return Error("A webview needs a label");
    if (shell_.label_taken(settings.label)) {
      return Error("A webview labelled " + settings.label + " already exists");
    }
    WebviewSettings page;
    page.label = settings.label;
    page.url = std::string(kAppOrigin) + "/" + settings.page;
    page.bounds = b;
    page.focus = false;
    auto popup = std::make_shared<InMemoryWebview>(shell_, settings.label, label_,
                                                   InMemoryWebview::Kind::kPopup, std::move(page));
    shell_.register_webview(popup);
    popup_webviews_.push_back(popup);
    return std::shared_ptr<Webview>(popup);
  });
}

std::vector<std::shared_ptr<InMemoryWebview>> InMemoryWindow::popup_webviews() const {
  return shell_.on_main([&] { return popup_webviews_; });
}

}  // namespace zelo::shell::testing

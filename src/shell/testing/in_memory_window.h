/*
 * Declares the record of one window: the webviews it shares ownership of and a queue of menus
 * waiting for a choice. Menus and popup webviews are separate things: a menu is a list of items
 * answered through a callback, a popup is a webview that shows a page.
 */
#pragma once

// A window of the in-memory shell, with its webviews and pop-up menus.

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "shell/testing/in_memory_webview.h"

namespace zelo::shell::testing {

class InMemoryShell;

// One menu waiting for its answer; an empty optional passed to on_choice stands for a dismissal.
struct PopupRequest {
  std::vector<PopupMenuItem> items;
  double x = 0;
  double y = 0;
  std::function<void(std::optional<std::string>)> on_choice;
};

class InMemoryWindow final : public Window {
 public:
  InMemoryWindow(InMemoryShell& shell, WindowSettings settings);

  // ---- Window
  const std::string& label() const override { return label_; }
  std::string title() const override;
  Result<void> set_title(const std::string& title) override;
  bool is_focused() const override;
  Result<void> focus() override;
  Result<void> close() override;
  std::shared_ptr<Webview> ui_webview() const override;
  std::vector<std::shared_ptr<Webview>> child_webviews() const override;
  Result<std::shared_ptr<Webview>> create_child_webview(WebviewSettings settings) override;
  Result<std::shared_ptr<Webview>> show_popup(PopupSettings settings) override;
  void popup_menu(std::vector<PopupMenuItem> items, double x, double y,
                  std::function<void(std::optional<std::string>)> on_choice) override;

  // ---- records
  bool is_closed() const { return closed_; }
  double width() const { return width_; }
  double height() const { return height_; }
  std::shared_ptr<InMemoryWebview> ui() const { return ui_; }
  // The popups shown over this window, in creation order.
  std::vector<std::shared_ptr<InMemoryWebview>> popup_webviews() const;
  std::size_t pending_popups() const { return popups_.size(); }
  // Needs a pending menu, since front() on an empty deque is undefined; check pending_popups()
  // first. The reference is good only while that entry stays in the queue.
  const PopupRequest& next_popup() const { return popups_.front(); }

  // ---- user
  // Chooses an item of the oldest open pop-up menu (nothing: dismissed).
  void answer_next_popup(std::optional<std::string> id);

 private:
  friend class InMemoryShell;
  friend class InMemoryWebview;

  // Held by reference, so the shell must outlive the window.
  InMemoryShell& shell_;
  const std::string label_;
  std::string title_;
  double width_;
  double height_;
  bool closed_ = false;
  std::shared_ptr<InMemoryWebview> ui_;
  // A webview that closes on its own erases itself from this list or the next, which is why it is
  // a friend.
  std::vector<std::shared_ptr<InMemoryWebview>> children_;
  std::vector<std::shared_ptr<InMemoryWebview>> popup_webviews_;
  std::deque<PopupRequest> popups_;
};

}  // namespace zelo::shell::testing

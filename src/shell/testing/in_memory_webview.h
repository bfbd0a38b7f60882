#pragma once

// A webview of the in-memory shell: its records, and the engine's side that
// the test delivers (see in_memory_shell.h).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace zelo::shell::testing {

class InMemoryShell;

struct EvaluatedScript {
  std::string source;
  ScriptWorld world = ScriptWorld::kPage;
  bool wants_result = false;
};

class InMemoryWebview final : public Webview {
 public:
  enum class Kind { kUi, kChild, kPopup };
  InMemoryWebview(InMemoryShell& shell, std::string label, std::string window_label, Kind kind,
                  WebviewSettings settings);

  // ---- Webview
  const std::string& label() const override { return label_; }
  std::string window_label() const override { return window_label_; }
  bool is_private() const override { return private_; }
  std::string url() const override;
  TlsState tls_state() const override;
  Result<void> set_bounds(const LogicalRect& bounds) override;
  LogicalRect bounds() const override;
  Result<void> set_visible(bool visible) override;
  bool is_visible() const override;
  Result<void> set_zoom(double factor) override;
  double zoom() const override;
  Result<void> focus() override;
  Result<void> navigate(const std::string& url) override;
  Result<void> reload() override;
  Result<void> go_back() override;
  Result<void> go_forward() override;
  Result<void> stop_loading() override;
  Result<void> evaluate_script(const std::string& source, ScriptWorld world) override;
  void evaluate_script_with_result(const std::string& source, ScriptWorld world,
                                   ScriptResultCallback on_result) override;
  Result<void> set_key_handler(KeyHandler handler) override;
  bool is_devtools_open() const override;
  Result<void> open_devtools() override;
  Result<void> close_devtools() override;
  void clear_browsing_data(std::function<void(Result<void>)> on_done) override;
  Result<void> close() override;

  // ---- records (read on the main thread)
  bool is_ui() const { return ui_; }
  bool is_popup() const { return kind_ == Kind::kPopup; }
  bool is_closed() const { return closed_; }
  bool has_focus() const;
  const std::vector<DocumentStartScript>& document_start_scripts() const { return scripts_; }
  const WebviewHooks& hooks() const { return hooks_; }
  std::vector<EvaluatedScript> evaluated_scripts() const;
  // The engine calls made on this webview, in order: "navigate <url>",
  // "reload", "go_back", "go_forward", "stop_loading".
  std::vector<std::string> engine_calls() const;
  int clear_browsing_data_count() const;
  std::size_t pending_script_results() const;

  // ---- engine
  // Answers every later script evaluated for a result: `responder` gets the
  // source and the world. Answers arrive through the main loop.
  void set_script_responder(
      std::function<Result<std::string>(const std::string& source, ScriptWorld world)> responder);
  // Answers the oldest script still waiting for a result.
  void answer_next_script(Result<std::string> result);
  // The outcome clear_browsing_data reports from now on.
  void set_clear_browsing_data_result(Result<void> result);
  // Sets the top-level document URL without any hook (a page that committed).
  void set_document_url(std::string url);
  // The connection state tls_state() reports from now on (kNone at first).
  void set_tls_state(TlsState state);
  // Runs the navigation hook; true when the navigation may start.
  bool deliver_navigation(const std::string& url);
  // Commits `url` (on kStarted) and runs the page-load hook.
  void deliver_page_load(const std::string& url, LoadPhase phase);
  void deliver_title(const std::string& title);
  void deliver_new_window(const std::string& url);
  // Runs the download hook; for a request the hook's answer and destination.
  bool deliver_download(DownloadEvent& event);
  // A key pressed while this webview has the focus: true when the page gets
  // it (no key handler, or the handler left it to the page).
  bool deliver_key(const KeyPress& key);

 private:
  friend class InMemoryShell;
  friend class InMemoryWindow;
  void fail_pending_scripts();

  InMemoryShell& shell_;
  const std::string label_;
  const std::string window_label_;
  const Kind kind_;
  const bool ui_;
  const bool private_;
  std::string url_;
  TlsState tls_state_ = TlsState::kNone;
  LogicalRect bounds_;
  bool visible_ = true;
  double zoom_ = 1.0;
  bool devtools_open_ = false;
  bool closed_ = false;
  std::vector<DocumentStartScript> scripts_;
  WebviewHooks hooks_;
  KeyHandler key_handler_;
  std::vector<EvaluatedScript> evaluated_;
  std::vector<std::string> engine_calls_;
  std::deque<ScriptResultCallback> pending_results_;
  std::function<Result<std::string>(const std::string&, ScriptWorld)> responder_;
  Result<void> clear_result_;
  int clear_count_ = 0;
};

}  // namespace zelo::shell::testing

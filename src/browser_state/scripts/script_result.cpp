#include "browser_state/scripts/script_result.h"

#include <mutex>
#include <utility>

namespace zelo::browser {
namespace {

// One request: settled once, by the result, the loss of the handler or the
// time limit, whichever comes first.
class Request {
 public:
  Request(shell::Application& app, ScriptResultHandler then) : app_(app), then_(std::move(then)) {}

  void settle(Result<std::string> outcome) {
    ScriptResultHandler then;
    {
      std::lock_guard lock(mutex_);
      if (!then_) return;
      then = std::exchange(then_, nullptr);
    }
    app_.tasks().spawn([then = std::move(then), outcome = std::move(outcome)]() mutable {
      then(std::move(outcome));
    });
  }

 private:
  shell::Application& app_;
  std::mutex mutex_;
  ScriptResultHandler then_;
};

// The completion handler's end of the request. When the engine discards the
// handler without calling it, the request learns that no result will come.
class Sender {
 public:
  Sender(std::shared_ptr<Request> request, std::string_view lost)
      : request_(std::move(request)), lost_(lost) {}
  Sender(const Sender&) = delete;
  Sender& operator=(const Sender&) = delete;
  ~Sender() { request_->settle(Error(std::string(lost_))); }

  void send(Result<std::string> outcome) { request_->settle(std::move(outcome)); }
  std::string_view lost() const { return lost_; }

 private:
  std::shared_ptr<Request> request_;
  std::string_view lost_;
};

}  // namespace

void request_script_result(shell::Application& app, const std::shared_ptr<shell::Webview>& webview,
                           const std::string& source, shell::ScriptWorld world, ResultWait wait,
                           ScriptResultHandler then) {
  auto request = std::make_shared<Request>(app, std::move(then));
  const std::string_view lost = wait == ResultWait::kUiReply ? kUiReplyLost : kScriptResultLost;
  auto sender = std::make_shared<Sender>(request, lost);
  if (wait == ResultWait::kUiReply) {
    app.post_to_main_after(std::chrono::duration_cast<std::chrono::milliseconds>(kUiReplyLimit),
                           [request] { request->settle(Error(std::string(kUiReplyTimedOut))); });
  }
  std::weak_ptr<shell::Webview> evaluated = webview;
  webview->evaluate_script_with_result(
      source, world,
      [&app, sender, evaluated, label = webview->label()](Result<std::string> outcome) {
        // A webview that is gone (or replaced under its label) can no longer
        // answer: its failure is the lost result, not a script error.
        const auto still_there = evaluated.lock();
        if (!outcome && (!still_there || app.webview(label) != still_there)) {
          sender->send(Error(std::string(sender->lost())));
          return;
        }
        sender->send(std::move(outcome));
      });
}

}  // namespace zelo::browser

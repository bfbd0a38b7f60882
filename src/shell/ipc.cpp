/*
 * Carries one answer from any copy of a reply to the page's sink. The copies share one atomic
 * flag; whichever of resolve, reject or the destructor of the shared state sets it first delivers.
 */
#include "shell/ipc.h"

#include <utility>

namespace zelo::shell {

struct Reply::State {
  explicit State(std::shared_ptr<ReplySink> s) : sink(std::move(s)) {}
  ~State() {
    // exchange returns the old value, so one caller alone sees false.
    if (!answered.exchange(true) && sink) {
      sink->deliver(false, "The command ended without an answer");
    }
  }
  std::shared_ptr<ReplySink> sink;
  std::atomic<bool> answered{false};
};

Reply::Reply(std::shared_ptr<ReplySink> sink) : state_(std::make_shared<State>(std::move(sink))) {}

void Reply::resolve(std::string json_text) const {
  if (!state_->answered.exchange(true) && state_->sink) state_->sink->deliver(true, std::move(json_text));
}

void Reply::reject(std::string message) const {
  if (!state_->answered.exchange(true) && state_->sink) state_->sink->deliver(false, std::move(message));
}

bool Reply::answered() const { return state_->answered.load(); }

}  // namespace zelo::shell

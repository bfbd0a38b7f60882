// Scripts evaluated in a webview and the results the test answers them with.

#include "shell/testing/in_memory_webview.h"

#include <cassert>
#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Records the source without running anything. The last field is false here and true in
// evaluate_script_with_result, which tells apart the scripts whose result is wanted.
Result<void> InMemoryWebview::evaluate_script(const std::string& source, ScriptWorld world) {
  return shell_.on_main([&]() -> Result<void> {
    if (closed_) return Error("Website view is closed");
    evaluated_.push_back({source, world, false});
    return {};
  });
}

void InMemoryWebview::evaluate_script_with_result(const std::string& source, ScriptWorld world,
                                                  ScriptResultCallback on_result) {
  shell_.on_main([&] {
    if (closed_) {
      // Failure is posted and not called directly, so the callback never runs inside the call that
      // asked. The script is not recorded.
      shell_.post_to_main([done = std::move(on_result)] { done(Error("The webview was closed")); });
      return;
    }
    evaluated_.push_back({source, world, true});
    if (responder_) {
      // The responder runs at once on the main thread, but its result is delivered by a later
      // pump. Without a responder the callback waits for answer_next_script or
      // fail_pending_scripts.
      auto result = responder_(source, world);
      shell_.post_to_main([done = std::move(on_result), result = std::move(result)]() mutable {
        done(std::move(result));
      });
    } else {
      pending_results_.push_back(std::move(on_result));
    }
  });
}

std::vector<EvaluatedScript> InMemoryWebview::evaluated_scripts() const {
  return shell_.on_main([&] { return evaluated_; });
}

std::size_t InMemoryWebview::pending_script_results() const {
  return shell_.on_main([&] { return pending_results_.size(); });
}

// Affects later scripts only: callbacks already waiting still need answer_next_script.
void InMemoryWebview::set_script_responder(
    std::function<Result<std::string>(const std::string&, ScriptWorld)> responder) {
  shell_.on_main([&] { responder_ = std::move(responder); });
}

// Answers the oldest waiting script and runs its callback within this call, after removing it, so
// the callback may evaluate another script.
void InMemoryWebview::answer_next_script(Result<std::string> result) {
  assert(shell_.is_main_thread());
  assert(!pending_results_.empty());
  auto done = std::move(pending_results_.front());
  pending_results_.pop_front();
  done(std::move(result));
}

// Empties the waiting list now, but the callbacks run only when the main thread next pumps, so the
// shell's destructor settles again afterwards.
void InMemoryWebview::fail_pending_scripts() {
  while (!pending_results_.empty()) {
    shell_.post_to_main([done = std::move(pending_results_.front())] {
      done(Error("The webview was closed"));
    });
    pending_results_.pop_front();
  }
}

}  // namespace zelo::shell::testing

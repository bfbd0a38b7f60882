// Commands a page calls, with the answers it gets, and the events the back end
// emits to webviews.

#include "shell/testing/in_memory_ipc.h"

#include <cassert>
#include <utility>

#include "shell/testing/in_memory_main_thread.h"

namespace zelo::shell::testing {

// Held jointly by the PendingCall and the Reply, so an answer can arrive from a worker long after
// invoke has returned. The mutex covers all three fields, which change together.
struct PendingCall::Sink final : ReplySink {
  void deliver(bool ok_answer, std::string text) override {
    std::lock_guard lock(mutex);
    answered = true;
    ok = ok_answer;
    body = std::move(text);
  }
  mutable std::mutex mutex;
  bool answered = false;
  bool ok = false;
  std::string body;
};

bool PendingCall::answered() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->answered;
}

// Also false while no answer has come, so check answered() first to tell a rejection from a call
// still open.
bool PendingCall::ok() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->ok;
}

std::string PendingCall::body() const {
  std::lock_guard lock(sink_->mutex);
  return sink_->body;
}

void InMemoryShell::set_ipc_handler(IpcHandler handler) {
  on_main([&] { ipc_handler_ = std::move(handler); });
}

// Calls the handler on this thread before returning, so the result may already be answered. An
// unknown label or a missing handler shows up as a rejected answer, not as an exception.
PendingCall InMemoryShell::invoke(std::string_view webview_label, std::string name,
                                  std::string payload, InvokeOptions options) {
  assert(is_main_thread());
  PendingCall pending;
  pending.sink_ = std::make_shared<PendingCall::Sink>();
  Reply reply(pending.sink_);
  auto caller = webview_record(webview_label);
  if (!caller) {
    reply.reject("No webview labelled " + std::string(webview_label));
    return pending;
  }
  if (!ipc_handler_) {
    reply.reject("No command handler is installed");
    return pending;
  }
  CommandCall call{std::move(name),
                   options.payload_kind,
                   std::move(payload),
                   std::string(webview_label),
                   options.document_url ? *options.document_url : caller->url_,
                   options.top_frame,
                   std::move(reply)};
  ipc_handler_(std::move(call));
  return pending;
}

CallOutcome InMemoryShell::call(std::string_view webview_label, std::string name,
                                std::string payload, InvokeOptions options) {
  return wait(invoke(webview_label, std::move(name), std::move(payload), std::move(options)));
}

// Time running out gives ok = false with the text "<no answer>". The call itself stays open, and a
// later wait on it can still get the answer.
CallOutcome InMemoryShell::wait(const PendingCall& call, std::chrono::milliseconds limit) {
  if (!pump_until([&] { return call.answered(); }, limit)) {
    return {false, "<no answer>"};
  }
  return {call.ok(), call.body()};
}

// Takes only the registry lock, so a worker can emit without waiting for the main thread to pump.
// A target without a webview is an error and records nothing. A window's label works as a target
// because create_window registers its UI webview under the same label.
Result<void> InMemoryShell::emit_to(std::string_view target, std::string_view event,
                                    std::string payload_json) {
  std::lock_guard lock(registry_mutex_);
  if (!webviews_.contains(target)) return Error("No webview labelled " + std::string(target));
  events_.push_back({std::string(target), std::string(event), std::move(payload_json)});
  return {};
}

std::vector<EmittedEvent> InMemoryShell::events() const {
  std::lock_guard lock(registry_mutex_);
  return events_;
}

// Returns copies in the order of emission, whatever their targets.
std::vector<EmittedEvent> InMemoryShell::events_named(std::string_view event) const {
  std::lock_guard lock(registry_mutex_);
  std::vector<EmittedEvent> named;
  for (const auto& emitted : events_) {
    if (emitted.event == event) named.push_back(emitted);
  }
  return named;
}

void InMemoryShell::clear_events() {
  std::lock_guard lock(registry_mutex_);
  events_.clear();
}

}  // namespace zelo::shell::testing

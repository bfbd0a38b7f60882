#pragma once

// What the in-memory shell records of the traffic between pages and the back
// end: the events emitted to webviews and the answers to calls.

#include <memory>
#include <optional>
#include <string>

#include "shell/shell.h"

namespace zelo::shell::testing {

struct EmittedEvent {
  std::string target;
  std::string event;
  std::string payload_json;

  friend bool operator==(const EmittedEvent&, const EmittedEvent&) = default;
};

// The answer a page gets for one call.
class PendingCall {
 public:
  bool answered() const;
  bool ok() const;
  // The JSON text of the result (ok) or the error message.
  std::string body() const;

 private:
  friend class InMemoryShell;
  struct Sink;
  std::shared_ptr<Sink> sink_;
};

struct CallOutcome {
  bool ok = false;
  std::string body;  // the JSON text of the result, or the error message

  friend bool operator==(const CallOutcome&, const CallOutcome&) = default;
};

struct InvokeOptions {
  std::optional<std::string> document_url;  // default: the webview's url()
  bool top_frame = true;
  PayloadKind payload_kind = PayloadKind::kJson;
};

}  // namespace zelo::shell::testing

#pragma once

// Command calls as the shell hands them to the back end.
//
// A page calls a command through the shell's page-side `invoke(name, args)`.
// The shell turns the message into a `CommandCall` and passes it to the IPC
// handler (Application::set_ipc_handler) on the main thread. The caller is
// the webview the message arrived on, never a field of the message, and the
// shell reports the document that webview shows at the moment of the call.

#include <atomic>
#include <memory>
#include <string>
#include <string_view>

namespace zelo::shell {

// The shell's end of one reply: carries the answer back to the calling page.
// `deliver` may be called on any thread and is called at most once.
class ReplySink {
 public:
  virtual ~ReplySink() = default;
  // ok: `body` is the JSON text of the result, which the page's promise
  // resolves with. !ok: `body` is the error message; the promise rejects
  // with it as a string.
  virtual void deliver(bool ok, std::string body) = 0;
};

// The reply channel of one call: answered exactly once, from any thread.
// Copies share one channel; the first answer wins and later ones are
// ignored. A channel dropped unanswered rejects the call with
// "The command ended without an answer", so no page waits forever.
class Reply {
 public:
  explicit Reply(std::shared_ptr<ReplySink> sink);

  void resolve(std::string json_text) const;
  void reject(std::string message) const;
  bool answered() const;

 private:
  struct State;
  std::shared_ptr<State> state_;
};

enum class PayloadKind {
  kJson,   // `payload` is the JSON text of the arguments (normally an object)
  kBytes,  // `payload` is a raw byte payload (a typed array); no command accepts it
};

struct CommandCall {
  std::string name{};
  PayloadKind payload_kind = PayloadKind::kJson;
  std::string payload = "{}";
  // The calling webview's label and the URL of the top-level document it
  // shows at the time of the call.
  std::string webview_label{};
  std::string document_url{};
  // false when the call came from a sub-frame of that document.
  bool top_frame = true;
  Reply reply;
};

// Functions of the shell itself that the UI reaches through the same IPC.
// The capability table admits them like commands; the back end serves them
// over the Application interface (shell/shell_functions.h).
//   set the calling window's title: {title}                       -> null
//   open-file dialog: {title?, defaultPath?, filters?: [{name, extensions}],
//                      multiple?, directory?}                     -> path, [paths] (multiple) or null
//   save-file dialog: {title?, defaultPath?, filters?}            -> path or null
//   pop-up menu at a logical position of the calling window:
//                     {items: [{id, label, enabled?}], x, y}       -> chosen id or null
// An item with an empty id is a separator.
inline constexpr std::string_view kShellSetTitle = "shell:window|set_title";
inline constexpr std::string_view kShellOpenDialog = "shell:dialog|open";
inline constexpr std::string_view kShellSaveDialog = "shell:dialog|save";
inline constexpr std::string_view kShellPopupMenu = "shell:menu|popup";

}  // namespace zelo::shell

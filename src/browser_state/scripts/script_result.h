#pragma once

// Values that only a script inside a webview can compute (find counts, page
// security, the UI's tab folders, a page's icon address) come back through
// one channel: the script is evaluated with a completion handler, and the
// result text goes to the requester as a task of the run time. Nothing
// waits in between, so a page whose script never completes leaves only its
// own request unanswered and holds no thread.
//
// The result text is the script's completion value as JSON (a string value
// arrives as a JSON string literal, quotes included). The failures are
// fixed texts:
//   - the webview went away, or dropped the request, before the script
//     completed: "receiving on a closed channel" (no time limit), "channel
//     is empty and sending half is closed" (the UI reply);
//   - the UI did not reply within 3 seconds: "timed out waiting on channel"
//     (a later reply is dropped);
//   - the script threw or gave no JSON value: the engine's error text.

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"
#include "shell/shell.h"

namespace zelo::browser {

inline constexpr std::string_view kScriptResultLost = "receiving on a closed channel";
inline constexpr std::string_view kUiReplyLost = "channel is empty and sending half is closed";
inline constexpr std::string_view kUiReplyTimedOut = "timed out waiting on channel";
inline constexpr std::chrono::seconds kUiReplyLimit{3};

enum class ResultWait {
  kUntilAnswered,  // a page's script: no time limit
  kUiReply,        // the browser UI's reply: at most 3 seconds
};

using ScriptResultHandler = std::function<void(Result<std::string>)>;

// Evaluates `source` in `webview` (in the given script world) and hands
// `then` the result text or the failure, exactly once, on a worker of the
// task run time. May be called from any thread; returns at once.
void request_script_result(shell::Application& app, const std::shared_ptr<shell::Webview>& webview,
                           const std::string& source, shell::ScriptWorld world, ResultWait wait,
                           ScriptResultHandler then);

}  // namespace zelo::browser

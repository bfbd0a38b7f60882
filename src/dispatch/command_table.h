#pragma once

// The one table of the application's commands: the 55 names the UI, the
// address-suggestions popup and the website tabs may call, how each runs,
// and the arm that takes its arguments out of the call and runs its body.
//
// A command whose body is not built has no arm: a call of it is not handled
// and the caller gets "Command <name> not found". Giving a command its body
// is one call of `CommandTable::add` in the area's register function, which
// `commands::build_command_table` calls.

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "base/result.h"
#include "browser_state/browser_state.h"
#include "dispatch/declared_arguments.h"
#include "menu/tab_position_menu_state.h"
#include "shell/shell.h"

namespace zelo::dispatch {

// Where a command runs: at once on the event-loop thread where the call
// arrives, or as a task of its own on the task run time.
enum class RunMode { kAtOnce, kTask };

struct CommandEntry {
  std::string_view name;
  RunMode mode;
};

inline constexpr std::size_t kCommandCount = 55;

// The 55 commands.
std::span<const CommandEntry> command_entries();
// The command named exactly `name` (byte for byte, whole name), or null.
// Allocates nothing.
const CommandEntry* find_command(std::string_view name);

// Everything a command body may take besides its JSON arguments.
struct CommandContext {
  shell::Application& app;
  // The calling webview: its label, and the webview itself (null when it
  // closed before the command ran).
  std::string caller_label;
  std::shared_ptr<shell::Webview> caller;
  browser::BrowserState state;
  menu::TabPositionMenuState tab_positions;

  // The label of the calling webview's window ("" when it is gone).
  std::string caller_window_label() const;

  // For a body that waits (for a page script, say) without holding a thread:
  // takes the answer of the call over. The arm's own success answer is then
  // ignored and the call is answered when `answer` is called, from any
  // thread (only the first answer counts); when
  // every copy of `answer` is gone unanswered the call is refused with
  // "The command ended without an answer".
  using Answer = std::function<void(Result<std::string>)>;
  Answer answer_later();

  // Set by the dispatcher.
  std::optional<shell::Reply> reply{};
  bool answered_later = false;
};

// An arm's answer: the JSON text of the result, or the error text (an
// argument error or the body's sentence), sent to the caller unchanged.
using CommandReply = Result<std::string>;

// Reads the command's arguments in their order (the first failure is the
// answer and the body does not run), runs the body, writes its result.
using CommandArm = std::function<CommandReply(CommandContext&, const CommandArguments&)>;

class CommandTable {
 public:
  // Gives one of the 55 commands its arm. A name outside the table or a
  // second arm for one command is a programming error (std::logic_error).
  void add(std::string_view name, CommandArm arm);
  // Gives a command the arm that reads the declared arguments and runs
  // `body(context, values...)`, which answers a CommandReply.
  template <class... Declared, class Body>
  void add(std::string_view name, Arguments<Declared...> arguments, Body body) {
    add(name, CommandArm([arguments = std::move(arguments), body = std::move(body)](
                             CommandContext& context, const CommandArguments& call) -> CommandReply {
          return arguments.read_then(call, [&](typename Declared::Type&&... values) -> CommandReply {
            return body(context, std::move(values)...);
          });
        }));
  }
  // The arm of the command, or null when it has none.
  const CommandArm* arm(const CommandEntry& entry) const;

 private:
  std::array<CommandArm, kCommandCount> arms_;
};

// The JSON null reply of bodies without a result.
inline constexpr std::string_view kNullReply = "null";

// The reply of a body without a result: null, or its error.
inline CommandReply null_reply(Result<void> done) {
  if (!done) return std::move(done).error();
  return std::string(kNullReply);
}

}  // namespace zelo::dispatch

#pragma once

// The text of a command call as the page bridge (or a website tab's relay)
// posts it to the shell: "<secret>,<kind>,<name length>:<name><arguments>".
// The secret tells the top frame's bridge from anything else that posts; the
// kind is "json" for the arguments' JSON text or "bytes" for bytes written as
// char codes 0 to 255; the name's length counts UTF-16 code units, as the
// page measures it. One string crosses to the shell faster than an object,
// whose properties the engine would rebuild and the shell read one by one.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "shell/ipc.h"

namespace zelo::shell::gtk {

// Longer than any command name; a longer one is no command call.
inline constexpr std::size_t kCommandNameLimit = 256;

struct CallMessage {
  std::string_view secret;
  PayloadKind kind = PayloadKind::kJson;
  std::string_view command;
  // JSON text, or the bytes' char codes as UTF-8 (see `bytes_of_char_codes`).
  std::string_view arguments;
};

// The parts of a call's text (UTF-8); none when it is not a call, or names a
// command longer than `kCommandNameLimit`.
std::optional<CallMessage> read_call_message(std::string_view text);

// Turns the UTF-8 text of char codes 0 to 255 into those bytes, in place;
// false when the text holds any other character.
bool bytes_of_char_codes(std::string& text);

}  // namespace zelo::shell::gtk

#pragma once

// The arguments of one command call, read from the call's payload by key.
// Every failure is the complete reply text:
//   invalid args `<key>` for command `<command>`: <reason>
// where the reason is "command <command> missing required key <key>" for a
// required key that is absent, or the reading error of the value.
//
// A payload that is not an object has no members. Optional kinds read an
// absent key or null as nothing. Members no argument names are ignored.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/value.h"

namespace zelo::json {

class CommandArguments {
 public:
  CommandArguments(std::string_view command, const Value& payload)
      : command_(command), payload_(&payload) {}

  // A call that carried raw bytes instead of JSON: every argument fails.
  static CommandArguments bytes_payload(std::string_view command) { return CommandArguments(command); }

  Result<std::string> text(std::string_view key) const;
  Result<std::optional<std::string>> optional_text(std::string_view key) const;
  Result<bool> flag(std::string_view key) const;
  Result<std::optional<bool>> optional_flag(std::string_view key) const;
  // Any JSON number as a double.
  Result<double> number(std::string_view key) const;
  // An integer from 0 to 255.
  Result<std::uint8_t> byte(std::string_view key) const;
  // A non-negative integer that fits a machine word.
  Result<std::size_t> index(std::string_view key) const;
  Result<std::vector<std::string>> texts(std::string_view key) const;
  Result<std::optional<std::vector<std::string>>> optional_texts(std::string_view key) const;

  // A required argument read by `reader`, a function from `const Value&` to
  // Result<T> whose error is the bare reading message (the record readers:
  // bookmark lists, suggestion rows, anchors, security info).
  template <class T, class Reader>
  Result<T> read(std::string_view key, Reader reader) const {
    Result<const Value*> value = required(key);
    if (!value) return value.error();
    Result<T> read_value = reader(**value);
    if (!read_value) return invalid(key, read_value.message());
    return read_value;
  }

  // The value under a required key, or the missing-key failure.
  Result<const Value*> required(std::string_view key) const;
  // The value under an optional key; null when absent or null.
  Result<const Value*> optional(std::string_view key) const;
  // The complete failure for `key` with the given reason.
  Error invalid(std::string_view key, std::string_view reason) const;

 private:
  explicit CommandArguments(std::string_view command) : command_(command), payload_(nullptr) {}

  std::string_view command_;
  const Value* payload_;  // null for a bytes payload
};

}  // namespace zelo::json

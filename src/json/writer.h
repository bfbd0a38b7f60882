#pragma once

// Writing JSON straight from a record's fields into one growing text.
//
// Compact layout: no whitespace at all. Pretty layout: every member or
// element on its own line, indented two spaces per level, ": " after keys,
// empty containers as "{}" and "[]", no line break after the last closer.
// Strings: `"` `\` and the controls below U+0020 are escaped (\b \t \n \f \r,
// others as \u00XX in lowercase hex); everything else, "/" and non-ASCII
// included, is written as itself. Bytes that are not well-formed UTF-8 are
// written as U+FFFD, so the output is always valid UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelo::json {

void append_string(std::string& out, std::string_view text);
void append_unsigned(std::string& out, std::uint64_t number);

class Writer {
 public:
  enum class Layout : std::uint8_t { compact, pretty };

  explicit Writer(std::string& out, Layout layout = Layout::compact) : out_(out), layout_(layout) {}

  void begin_object() { open('{'); }
  void end_object() { close('}'); }
  void begin_array() { open('['); }
  void end_array() { close(']'); }
  // A member's key; its value follows with one of the calls below.
  void key(std::string_view name);

  void string(std::string_view text);
  void boolean(bool flag);
  void unsigned_integer(std::uint64_t number);
  // Shortest round-trip digits, ".0" on whole numbers; not finite: null.
  void f64(double number);
  void null();

 private:
  void open(char bracket);
  void close(char bracket);
  void before_value();
  void new_line(std::size_t depth);

  std::string& out_;
  Layout layout_;
  std::vector<bool> has_members_;  // one per open container
  bool after_key_ = false;
};

}  // namespace zelo::json

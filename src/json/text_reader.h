#pragma once

// A pull reader over JSON text. The record readers drive it value by value:
// they ask for a string, a flag, a number, a list or a record, and it either
// delivers the value or fails with the reading error at its exact place.
//
// After the first failure every call returns false; `error()` then gives the
// message followed by " at line L column C" (1-based line, byte column).
// Nesting: a typed list or record takes one from a budget of 128 when it
// opens and gives it back when it closes; at 0 reading fails with
// "recursion limit exceeded". Values of keys that name no field are skipped
// without a budget and without recursion, however deep they nest.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "json/numbers.h"
#include "text/utf8.h"

namespace zelo::json {

class Value;

// Whether typed strings are checked for well-formed UTF-8 ("invalid unicode
// code point"). Text that was already validated may skip the check.
enum class Utf8Check : std::uint8_t { check, trusted };

class TextReader {
 public:
  enum class Form : std::uint8_t { object, array };

  explicit TextReader(std::string_view text, Utf8Check utf8 = Utf8Check::check);

  bool failed() const { return failed_; }
  // The failure with its position; requires failed().
  Error error() const;

  // Typed reads. Each skips blanks first; a value of another JSON type fails
  // with "invalid type: <found>, expected <expected>".
  bool read_string(std::string& out);
  bool read_bool(bool& out);
  bool read_u32(std::uint32_t& out);
  bool read_u64(std::uint64_t& out);
  bool read_f64(double& out);
  // null reads as nothing.
  bool read_optional_u64(std::optional<std::uint64_t>& out);
  // Any JSON value (the payload parser); arrays and objects use the budget.
  bool read_value(Value& out);

  // Lists: begin_list, then next_element until it reports no element, then
  // end_list. `first` is the caller's per-list state, true at the start.
  bool begin_list(std::string_view expected = "a sequence");
  bool next_element(bool& first, bool& present);
  bool end_list();

  // Records. begin_record accepts `{` (object form) or `[` (array form);
  // anything else fails with the wrong type and the record's expectation.
  bool begin_record(std::string_view expectation, Form& form);
  // Object form: the next key, or none when `}` follows. Blanks after the
  // key are consumed, so a duplicate reported now points past them.
  bool next_key(bool& first, std::string& key, bool& present);
  // The `:` between a key and its value.
  bool begin_member_value();
  // Passes over one well-formed value of any type and depth.
  bool skip_value();
  // Consumes the `}` that next_key saw.
  bool end_object();
  // Array form: consumes the `]` and runs the closing checks.
  bool end_array_record();

  // Record-level failures raised by the caller.
  bool fail_duplicate(std::string_view key);
  bool fail_missing(std::string_view key);      // after end_object
  bool fail_short(std::size_t count, std::string_view array_text);  // next_element saw `]`

  // Only blanks may follow the top value.
  bool finish();

 private:
  bool at_end() const { return pos_ >= size_; }
  unsigned char peek() const { return static_cast<unsigned char>(data_[pos_]); }
  bool skip_blanks();  // returns !at_end()
  bool fail_at(std::size_t offset, std::string message);
  bool fail_here(std::string message);   // at the cursor
  bool fail_next(std::string message);   // at the next byte
  bool fail_eof_value();

  bool enter();  // takes one from the budget at a `[`/`{` not yet consumed
  void leave() { ++budget_; }

  bool parse_literal(const char* rest);
  bool parse_string_body(std::string& out);
  bool parse_escape(std::string& out);
  bool parse_hex4(std::uint32_t& out, bool& ok_hex);
  bool parse_number_after_sign(bool negative, Number& out);
  bool wrong_type(std::string_view expected);
  bool read_number(Number& out, std::string_view expected);
  bool read_unsigned(std::uint64_t limit, std::string_view expected, std::uint64_t& out);

  bool skip_string_body();
  bool skip_number();

  const char* data_;
  std::size_t size_;
  std::size_t pos_ = 0;
  int budget_ = 128;
  Utf8Check utf8_;
  bool failed_ = false;
  std::size_t error_offset_ = 0;
  std::string message_;
  std::string scratch_;
};

// Reads one whole JSON string (blanks around it allowed) and returns its text.
Result<std::string> read_whole_string(std::string_view text);

}  // namespace zelo::json

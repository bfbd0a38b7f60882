#pragma once

// A parsed JSON value: what the IPC layer hands the command dispatcher, and
// what the readers of command arguments look at.
//
// Numbers keep the class they were written in: a non-negative integer
// without fraction or exponent is `unsigned_integer`, a negative one that
// fits 64 bits is `negative_integer`, everything else (a fraction, an
// exponent, -0, an integer too large for 64 bits) is `floating`.
// An object holds each key once, its members sorted in ascending byte order
// of their keys.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "base/result.h"

namespace zelo::json {

class Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

class Value {
 public:
  enum class Kind : std::uint8_t {
    null,
    boolean,
    unsigned_integer,
    negative_integer,
    floating,
    string,
    array,
    object,
  };

  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool flag) : data_(flag) {}
  // An integer keeps its class: unsigned when not negative, else negative.
  template <class Integer>
    requires(std::is_integral_v<Integer> && !std::is_same_v<Integer, bool>)
  Value(Integer number) {
    if (number >= 0) {
      data_ = static_cast<std::uint64_t>(number);
    } else {
      data_ = static_cast<std::int64_t>(number);
    }
  }
  Value(double number) : data_(number) {}
  Value(std::string text) : data_(std::move(text)) {}
  Value(std::string_view text) : data_(std::string(text)) {}
  Value(const char* text) : data_(std::string(text)) {}
  Value(Array elements) : data_(std::move(elements)) {}
  // Any number of members in any order; of several with one key the last wins.
  Value(Object members);

  // Non-negative integer (class U).
  static Value from_unsigned(std::uint64_t number);
  // Negative integer (class I); `number` must be below zero.
  static Value from_negative(std::int64_t number);
  // Floating-point number (class F).
  static Value from_double(double number);

  Kind kind() const { return static_cast<Kind>(data_.index()); }
  bool is_null() const { return kind() == Kind::null; }
  bool is_bool() const { return kind() == Kind::boolean; }
  bool is_number() const {
    return kind() == Kind::unsigned_integer || kind() == Kind::negative_integer ||
           kind() == Kind::floating;
  }
  bool is_string() const { return kind() == Kind::string; }
  bool is_array() const { return kind() == Kind::array; }
  bool is_object() const { return kind() == Kind::object; }

  // Accessors; each requires the matching kind.
  bool as_bool() const { return std::get<bool>(data_); }
  std::uint64_t as_unsigned() const { return std::get<std::uint64_t>(data_); }
  std::int64_t as_negative() const { return std::get<std::int64_t>(data_); }
  // Any number as a double (an integer converted to the nearest double).
  double as_double() const;
  const std::string& as_string() const { return std::get<std::string>(data_); }
  std::string& as_string() { return std::get<std::string>(data_); }
  const Array& as_array() const { return std::get<Array>(data_); }
  Array& as_array() { return std::get<Array>(data_); }
  const Object& as_object() const { return std::get<Object>(data_); }
  Object& as_object() { return std::get<Object>(data_); }

  // The member with this key, or null when this is no object or has no such key.
  const Value* find(std::string_view key) const;
  Value* find(std::string_view key);

  friend bool operator==(const Value&, const Value&) = default;

 private:
  using Data = std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double,
                            std::string, Array, Object>;
  Data data_;
};

// Parses one whole JSON text (blanks around it allowed) into a value. Strings
// are checked as the text readers check them, including UTF-8; arrays and
// objects nest at most 127 deep; a comma before a closer is refused; of
// repeated keys the last one wins. The error carries " at line L column C".
Result<Value> parse_value(std::string_view text);

}  // namespace zelo::json

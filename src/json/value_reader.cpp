/*
 * Copies parsed JSON values into plain C++ variables, or returns an error built from the found
 * value and the expectation. Each reader writes its output only once the value has passed, so a
 * failed read leaves it as it was. The integer readers share one helper that checks the range.
 */
#include "json/value_reader.h"

#include <limits>

#include "json/messages.h"

namespace zelo::json {

namespace {

Result<void> read_unsigned(const Value& value, std::uint64_t limit, std::string_view expected,
                           std::uint64_t& out) {
  switch (value.kind()) {
    case Value::Kind::unsigned_integer:
      // An integer outside the range is an invalid value, not an invalid type: for a u8 the limit
      // is 255, so 256 fails here.
      if (value.as_unsigned() > limit) return Error(invalid_value(found_value(value), expected));
      out = value.as_unsigned();
      return {};
    case Value::Kind::negative_integer:
      return Error(invalid_value(found_value(value), expected));
    // Floating numbers land here too, so 1.0 is a wrong type although it is whole.
    default:
      return wrong_type(value, expected);
  }
}

}  // namespace

Error wrong_type(const Value& value, std::string_view expected) {
  return Error(invalid_type(found_value(value), expected));
}

Result<void> read_string(const Value& value, std::string& out) {
  if (!value.is_string()) return wrong_type(value, kExpectString);
  out = value.as_string();
  return {};
}

Result<void> read_optional_string(const Value& value, std::optional<std::string>& out) {
  // null succeeds and clears any earlier text, unlike in read_string, where it is a wrong type.
  if (value.is_null()) {
    out.reset();
    return {};
  }
  if (!value.is_string()) return wrong_type(value, kExpectString);
  out = value.as_string();
  return {};
}

Result<void> read_bool(const Value& value, bool& out) {
  if (!value.is_bool()) return wrong_type(value, kExpectBool);
  out = value.as_bool();
  return {};
}

Result<void> read_u8(const Value& value, std::uint8_t& out) {
  std::uint64_t number = 0;
  Result<void> read = read_unsigned(value, std::numeric_limits<std::uint8_t>::max(), kExpectU8, number);
  // The cast loses nothing, as the helper has capped the number at 255.
  if (read) out = static_cast<std::uint8_t>(number);
  return read;
}

Result<void> read_u32(const Value& value, std::uint32_t& out) {
  std::uint64_t number = 0;
  Result<void> read = read_unsigned(value, std::numeric_limits<std::uint32_t>::max(), kExpectU32, number);
  if (read) out = static_cast<std::uint32_t>(number);
  return read;
}

Result<void> read_u64(const Value& value, std::uint64_t& out) {
  return read_unsigned(value, std::numeric_limits<std::uint64_t>::max(), kExpectU64, out);
}

Result<void> read_usize(const Value& value, std::size_t& out) {
  std::uint64_t number = 0;
  Result<void> read = read_unsigned(value, std::numeric_limits<std::size_t>::max(), kExpectUsize, number);
  if (read) out = static_cast<std::size_t>(number);
  return read;
}

Result<void> read_f64(const Value& value, double& out) {
  // Integers pass too, but beyond 2^53 they may round: 9007199254740993 becomes 9007199254740992.
  if (!value.is_number()) return wrong_type(value, kExpectF64);
  out = value.as_double();
  return {};
}

Result<void> read_string_list(const Value& value, std::vector<std::string>& out) {
  if (!value.is_array()) return wrong_type(value, kExpectSequence);
  // Gathered in a local list and moved out at the end, so a bad element after good ones leaves the
  // caller's list unchanged.
  std::vector<std::string> texts;
  texts.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) {
    if (!element.is_string()) return wrong_type(element, kExpectString);
    texts.push_back(element.as_string());
  }
  out = std::move(texts);
  return {};
}

}  // namespace zelo::json

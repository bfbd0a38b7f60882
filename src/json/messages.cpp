/*
 * Builds the wording of JSON reading errors. The found_ functions describe what stood in the
 * input, and invalid_type, invalid_value and invalid_length join such a description or a count to
 * the expected part. String values pass through append_quoted_for_display, which escapes them,
 * while keys, tags and number texts go between backquotes unchanged. The functions keep no state
 * and add no position; TextReader appends line and column to its messages itself.
 */
#include "json/messages.h"

#include <unicode/uchar.h>

#include "json/value.h"
#include "text/utf8.h"

namespace zelo::json {

namespace {

// The head brings its own trailing space, as in "missing field ".
std::string in_backquotes(std::string_view head, std::string_view inner) {
  std::string text(head);
  text += '`';
  text += inner;
  text += '`';
  return text;
}

bool escaped_for_display(char32_t scalar) {
  if (scalar == U' ') return false;
  UChar32 c = static_cast<UChar32>(scalar);
  if (u_hasBinaryProperty(c, UCHAR_GRAPHEME_EXTEND)) return true;
  switch (u_charType(c)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return true;
    default:
      return false;
  }
}

}  // namespace

void append_quoted_for_display(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t i = 0;
  while (i < text.size()) {
    char32_t scalar = 0;
    std::size_t length = text::decode_utf8(text, i, scalar);
    // A length of 0 marks a byte that does not decode. One byte is consumed and shown as U+FFFD,
    // so the loop moves on and the rest of the text still appears.
    if (length == 0) {
      scalar = 0xFFFD;
      length = 1;
    }
    // Advance before the switch, because its cases continue the loop directly.
    i += length;
    switch (scalar) {
      case U'\0': out += "\\0"; continue;
      case U'\t': out += "\\t"; continue;
      case U'\r': out += "\\r"; continue;
      case U'\n': out += "\\n"; continue;
      case U'\\': out += "\\\\"; continue;
      case U'"': out += "\\\""; continue;
      default: break;
    }
    if (escaped_for_display(scalar)) {
      out += "\\u{";
      char digits[8];
      int count = 0;
      char32_t rest = scalar;
      do {
        digits[count++] = kHex[rest & 0xF];
        rest >>= 4;
      } while (rest != 0);
      while (count > 0) out += digits[--count];
      out += '}';
    } else {
      text::append_utf8(out, scalar);
    }
  }
  out += '"';
}

std::string found_null() { return "null"; }

std::string found_bool(bool flag) { return flag ? "boolean `true`" : "boolean `false`"; }

std::string found_number(const Number& number) {
  switch (number.number_class) {
    case Number::Class::unsigned_integer:
      return in_backquotes("integer ", std::to_string(number.unsigned_value));
    case Number::Class::negative_integer:
      return in_backquotes("integer ", std::to_string(number.negative_value));
    case Number::Class::floating:
      break;
  }
  return in_backquotes("floating point ", format_double(number.double_value));
}

std::string found_string(std::string_view text) {
  std::string found = "string ";
  append_quoted_for_display(found, text);
  return found;
}

std::string found_sequence() { return "sequence"; }

std::string found_map() { return "map"; }

// Numbers are put back into a Number so that a parsed value and a value read straight from text
// get the same wording from found_number.
std::string found_value(const Value& value) {
  switch (value.kind()) {
    case Value::Kind::null:
      return found_null();
    case Value::Kind::boolean:
      return found_bool(value.as_bool());
    case Value::Kind::unsigned_integer: {
      // A new Number already has the class unsigned_integer, so only the value is set.
      Number number;
      number.unsigned_value = value.as_unsigned();
      return found_number(number);
    }
    case Value::Kind::negative_integer: {
      Number number;
      number.number_class = Number::Class::negative_integer;
      number.negative_value = value.as_negative();
      return found_number(number);
    }
    case Value::Kind::floating: {
      Number number;
      number.number_class = Number::Class::floating;
      number.double_value = value.as_double();
      return found_number(number);
    }
    case Value::Kind::string:
      return found_string(value.as_string());
    case Value::Kind::array:
      return found_sequence();
    case Value::Kind::object:
      break;
  }
  return found_map();
}

std::string invalid_type(std::string_view found, std::string_view expected) {
  std::string text = "invalid type: ";
  text += found;
  text += ", expected ";
  text += expected;
  return text;
}

std::string invalid_value(std::string_view found, std::string_view expected) {
  std::string text = "invalid value: ";
  text += found;
  text += ", expected ";
  text += expected;
  return text;
}

// A count of 2 with the expected part "struct SessionTab with 4 elements" gives "invalid length 2,
// expected struct SessionTab with 4 elements".
std::string invalid_length(std::size_t count, std::string_view expected) {
  std::string text = "invalid length ";
  text += std::to_string(count);
  text += ", expected ";
  text += expected;
  return text;
}

std::string missing_field(std::string_view key) { return in_backquotes("missing field ", key); }

std::string duplicate_field(std::string_view key) { return in_backquotes("duplicate field ", key); }

std::string unknown_variant(std::string_view tag, std::string_view first, std::string_view second) {
  std::string text = in_backquotes("unknown variant ", tag);
  text += ", expected `";
  text += first;
  text += "` or `";
  text += second;
  text += '`';
  return text;
}

}  // namespace zelo::json

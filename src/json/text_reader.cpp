/*
 * Reads JSON text in one forward pass, either straight into typed fields, into a Value tree, or
 * past a value nobody wants. All reads move one shared position, and a false return means that the
 * first failure has been stored; error() turns it into a message with line and column, so it is
 * meant to be called only after a false. Lists and records are driven by the caller: a begin call
 * opens the bracket, next_element or next_key is asked before each item, and the matching end call
 * consumes the closing bracket. finish comes last and rejects leftover text.
 */
#include "json/text_reader.h"

#include <cstring>
#include <limits>

#include "json/messages.h"
#include "json/value.h"
#include "text/utf8.h"

namespace zelo::json {

namespace {

constexpr bool is_digit(unsigned char c) { return c >= '0' && c <= '9'; }

// These four are the only blanks JSON allows. std::isspace would also accept vertical tab and form
// feed.
constexpr bool is_blank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// True for the bytes that end a run of plain string content.
struct StringStops {
  // Indexed by an unsigned byte, so bytes from 0x80 up need entries too; they stay false and count
  // as plain content.
  bool stop[256];
  constexpr StringStops() : stop() {
    // JSON forbids raw control characters below 0x20 inside strings, so the scan has to halt at
    // them.
    for (int c = 0; c < 0x20; ++c) stop[c] = true;
    stop[static_cast<unsigned char>('"')] = true;
    stop[static_cast<unsigned char>('\\')] = true;
  }
};
constexpr StringStops kStringStops;

// Gives -1 for a character that is not a hex digit, which parse_hex4 uses to detect a bad escape.
int hex_value(unsigned char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Tells whether significand * 10 + digit would exceed 64 bits, without computing it. The maximum
// ends in 5, so after 1844674407370955161 a digit 5 still fits and a 6 does not.
bool u64_overflows(std::uint64_t significand, unsigned digit) {
  return significand > kU64Max / 10 || (significand == kU64Max / 10 && digit > kU64Max % 10);
}

// Keeps exponents in the 32-bit range, so that adding or negating them in 64 bits cannot overflow.
std::int64_t saturate_i32(std::int64_t value) {
  constexpr std::int64_t lo = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t hi = std::numeric_limits<std::int32_t>::max();
  return value < lo ? lo : (value > hi ? hi : value);
}

}  // namespace

TextReader::TextReader(std::string_view text, Utf8Check utf8)
    : data_(text.data()), size_(text.size()), utf8_(utf8) {}

Error TextReader::error() const {
  std::size_t line = 1;
  std::size_t line_start = 0;
  const char* cursor = data_;
  const char* limit = data_ + error_offset_;
  while (cursor < limit) {
    const void* found = std::memchr(cursor, '\n', static_cast<std::size_t>(limit - cursor));
    if (found == nullptr) break;
    cursor = static_cast<const char*>(found) + 1;
    ++line;
    line_start = static_cast<std::size_t>(cursor - data_);
  }
  std::string text = message_;
  text += " at line ";
  text += std::to_string(line);
  text += " column ";
  text += std::to_string(error_offset_ - line_start);
  return Error(std::move(text));
}

// The result says whether a byte is left. Callers peek only after true, since at the end there is
// nothing to look at.
bool TextReader::skip_blanks() {
  while (pos_ < size_ && is_blank(peek())) ++pos_;
  return pos_ < size_;
}

bool TextReader::fail_at(std::size_t offset, std::string message) {
  // The first failure wins, so an outer caller that fails again on the way out cannot replace the
  // original cause. The constant false lets callers fail and return in one statement.
  if (!failed_) {
    failed_ = true;
    error_offset_ = offset;
    message_ = std::move(message);
  }
  return false;
}

// Reports the bytes consumed so far, which suits an error noticed after stepping over the
// offending byte.
bool TextReader::fail_here(std::string message) { return fail_at(pos_, std::move(message)); }

// Counts the byte about to be read as well, for errors found by peeking. At the end of the text it
// gives the same offset as fail_here.
bool TextReader::fail_next(std::string message) {
  return fail_at(pos_ < size_ ? pos_ + 1 : size_, std::move(message));
}

bool TextReader::fail_eof_value() { return fail_next("EOF while parsing a value"); }

// Every opened list or record takes one from the nesting budget, and the recursion in read_value
// is bounded by it. Callers enter before stepping over the bracket, so the error position is that
// of the bracket itself.
bool TextReader::enter() {
  if (--budget_ == 0) return fail_next("recursion limit exceeded");
  return true;
}

// The caller has already consumed the first letter, so "null" arrives here as "ull". A wrong byte
// is consumed before the failure and thus counted in the column. What follows the word is left to
// the next read.
bool TextReader::parse_literal(const char* rest) {
  for (; *rest != '\0'; ++rest) {
    if (at_end()) return fail_here("EOF while parsing a value");
    if (data_[pos_++] != *rest) return fail_here("expected ident");
  }
  return true;
}

// ---------------------------------------------------------------------------
// Strings

bool TextReader::parse_string_body(std::string& out) {
  // Starts after the opening quote and consumes the closing one. Clearing first matters because
  // callers reuse buffers, such as the key in next_key and scratch_. After a failure the buffer
  // may hold part of the string.
  out.clear();
  bool non_ascii = false;
  std::size_t start = pos_;
  for (;;) {
    while (pos_ < size_) {
      unsigned char c = peek();
      if (kStringStops.stop[c]) break;
      // Remembered so that pure ASCII strings can skip the UTF-8 check at the end.
      non_ascii |= c >= 0x80;
      ++pos_;
    }
    if (at_end()) return fail_here("EOF while parsing a string");
    unsigned char c = peek();
    if (c == '"') {
      out.append(data_ + start, pos_ - start);
      ++pos_;
      break;
    }
    if (c == '\\') {
      // Plain content is copied in whole runs. The run before the backslash must go out before
      // parse_escape appends its character, or the order would change.
      out.append(data_ + start, pos_ - start);
      ++pos_;
      if (!parse_escape(out)) return false;
      // The next run begins behind the escape, whose source characters must not be copied.
      start = pos_;
      continue;
    }
    // Step over the control character so that the reported column includes it.
    ++pos_;
    return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
  }
  // One check over the finished string is enough, because escapes append whole characters. A
  // failure is reported behind the closing quote.
  if (non_ascii && utf8_ == Utf8Check::check && !text::is_valid_utf8(out)) {
    return fail_here("invalid unicode code point");
  }
  return true;
}

bool TextReader::parse_hex4(std::uint32_t& out, bool& ok_hex) {
  // With fewer than four bytes left the text counts as ended, whatever those bytes are, and the
  // position moves to the end.
  if (size_ - pos_ < 4) {
    pos_ = size_;
    return fail_here("EOF while parsing a string");
  }
  std::uint32_t value = 0;
  ok_hex = true;
  for (int k = 0; k < 4; ++k) {
    int digit = hex_value(static_cast<unsigned char>(data_[pos_ + static_cast<std::size_t>(k)]));
    if (digit < 0) ok_hex = false;
    // All four digits are consumed before judging, so the error offset lies behind them. For a bad
    // digit the mask turns -1 into 15, which keeps the arithmetic defined; the value is then
    // discarded.
    value = (value << 4) | static_cast<std::uint32_t>(digit & 0xF);
  }
  pos_ += 4;
  if (!ok_hex) return fail_here("invalid escape");
  out = value;
  return true;
}

// Called with the backslash already consumed; appends exactly one character on success.
bool TextReader::parse_escape(std::string& out) {
  if (at_end()) return fail_here("EOF while parsing a string");
  char c = data_[pos_++];
  switch (c) {
    case '"': out += '"'; return true;
    case '\\': out += '\\'; return true;
    case '/': out += '/'; return true;
    case 'b': out += '\b'; return true;
    case 'f': out += '\f'; return true;
    case 'n': out += '\n'; return true;
    case 'r': out += '\r'; return true;
    case 't': out += '\t'; return true;
    case 'u': break;
    default: return fail_here("invalid escape");
  }
  bool ok_hex = false;
  std::uint32_t first = 0;
  if (!parse_hex4(first, ok_hex)) return false;
  // A trailing surrogate, DC00 to DFFF, cannot come first.
  if (first >= 0xDC00 && first <= 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  // Outside D800 to DBFF the four digits are a complete code point.
  if (first < 0xD800 || first > 0xDBFF) {
    text::append_utf8(out, first);
    return true;
  }
  // A leading surrogate must be followed by an escaped trailing one.
  if (at_end()) return fail_here("EOF while parsing a string");
  if (data_[pos_++] != '\\') return fail_here("unexpected end of hex escape");
  if (at_end()) return fail_here("EOF while parsing a string");
  if (data_[pos_++] != 'u') return fail_here("unexpected end of hex escape");
  std::uint32_t second = 0;
  if (!parse_hex4(second, ok_hex)) return false;
  if (second < 0xDC00 || second > 0xDFFF) return fail_here("lone leading surrogate in hex escape");
  text::append_utf8(out, (((first - 0xD800) << 10) | (second - 0xDC00)) + 0x10000);
  return true;
}

// Passes over a string without building it. Escapes are checked for form only: UTF-8 validity and
// the pairing of surrogates are not examined, so a string may pass here that parse_string_body
// would reject.
bool TextReader::skip_string_body() {
  for (;;) {
    while (pos_ < size_ && !kStringStops.stop[peek()]) ++pos_;
    if (at_end()) return fail_here("EOF while parsing a string");
    unsigned char c = peek();
    if (c == '"') {
      ++pos_;
      return true;
    }
    if (c != '\\') return fail_here("control character (\\u0000-\\u001F) found while parsing a string");
    ++pos_;
    if (at_end()) return fail_here("EOF while parsing a string");
    switch (data_[pos_++]) {
      case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
        break;
      case 'u': {
        std::uint32_t ignored = 0;
        bool ok_hex = false;
        if (!parse_hex4(ignored, ok_hex)) return false;
        break;
      }
      default:
        return fail_here("invalid escape");
    }
  }
}

// ---------------------------------------------------------------------------
// Numbers

bool TextReader::parse_number_after_sign(bool negative, Number& out) {
  // Starts at the first digit, after any minus sign. Digits gather in an integer significand while
  // a decimal exponent tracks the point, so 12.50 becomes 1250 with exponent -2. The number class
  // is settled only at the end, once it is known whether a point, an exponent or an overflow
  // occurred.
  if (at_end()) return fail_here("EOF while parsing a value");
  unsigned char first = static_cast<unsigned char>(data_[pos_++]);
  std::uint64_t significand = 0;
  std::int64_t exponent = 0;
  bool is_float = false;
  if (first == '0') {
    // JSON allows no leading zeros, so 01 fails at its second digit.
    if (!at_end() && is_digit(peek())) return fail_next("invalid number");
  } else if (first >= '1' && first <= '9') {
    significand = first - '0';
    while (!at_end() && is_digit(peek())) {
      unsigned digit = peek() - '0';
      if (u64_overflows(significand, digit)) {
        // Too long for 64 bits: further integer digits only scale the value.
        is_float = true;
        // The digit that did not fit is still unread, so this loop counts it too.
        // 18446744073709551616 keeps 1844674407370955161 and gets exponent 1.
        while (!at_end() && is_digit(peek())) {
          ++pos_;
          ++exponent;
        }
        break;
      }
      ++pos_;
      significand = significand * 10 + digit;
    }
  } else {
    return fail_here("invalid number");
  }

  if (!at_end() && peek() == '.') {
    // A point makes the number floating even when its value is whole, as in 1.0.
    is_float = true;
    ++pos_;
    std::int64_t after_point = 0;
    bool overflowed = false;
    while (!at_end() && is_digit(peek())) {
      unsigned digit = peek() - '0';
      if (u64_overflows(significand, digit)) {
        // Further fraction digits are below the precision of a double, so they are passed over
        // without touching the exponent.
        overflowed = true;
        while (!at_end() && is_digit(peek())) ++pos_;
        break;
      }
      ++pos_;
      significand = significand * 10 + digit;
      --after_point;
    }
    // No digit was counted, so the point stands alone as in "1.". The overflow flag is tested too,
    // because a full significand drops even the first fraction digit without counting it.
    if (!overflowed && after_point == 0) {
      if (!at_end()) return fail_next("invalid number");
      return fail_next("EOF while parsing a value");
    }
    exponent += after_point;
  }

  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    is_float = true;
    ++pos_;
    bool positive_exponent = true;
    if (!at_end() && (peek() == '+' || peek() == '-')) {
      positive_exponent = peek() == '+';
      ++pos_;
    }
    if (at_end()) return fail_here("EOF while parsing a value");
    unsigned char c = static_cast<unsigned char>(data_[pos_++]);
    if (!is_digit(c)) return fail_here("invalid number");
    std::int64_t value = c - '0';
    bool exponent_overflow = false;
    while (!at_end() && is_digit(peek())) {
      unsigned digit = peek() - '0';
      ++pos_;
      // Tests against the 32-bit maximum 2147483647 before multiplying, so the exponent value
      // itself never overflows.
      if (value > std::numeric_limits<std::int32_t>::max() / 10 ||
          (value == std::numeric_limits<std::int32_t>::max() / 10 &&
           digit > static_cast<unsigned>(std::numeric_limits<std::int32_t>::max() % 10))) {
        // Only a nonzero number with a huge positive exponent is too large. A zero significand or
        // a huge negative exponent gives zero instead, with the sign kept below.
        if (significand != 0 && positive_exponent) return fail_here("number out of range");
        while (!at_end() && is_digit(peek())) ++pos_;
        exponent_overflow = true;
        break;
      }
      value = value * 10 + digit;
    }
    if (exponent_overflow) {
      out.number_class = Number::Class::floating;
      out.double_value = negative ? -0.0 : 0.0;
      return true;
    }
    // The written exponent adds to the shift from the point: 1.5e3 has significand 15 and exponent
    // -1 + 3 = 2, which is 1500.
    exponent = saturate_i32(saturate_i32(exponent) + (positive_exponent ? value : -value));
  }

  if (!is_float) {
    if (!negative) {
      out.number_class = Number::Class::unsigned_integer;
      out.unsigned_value = significand;
    } else if (significand == 0) {
      // No integer type holds a negative zero, so -0 becomes floating to keep its sign.
      out.number_class = Number::Class::floating;
      out.double_value = -0.0;
    } else if (significand <= (std::uint64_t{1} << 63)) {
      out.number_class = Number::Class::negative_integer;
      // Negating in unsigned arithmetic also works for 2^63 itself, where negating a signed value
      // would overflow.
      out.negative_value = static_cast<std::int64_t>(0 - significand);
    } else {
      out.number_class = Number::Class::floating;
      out.double_value = -static_cast<double>(significand);
    }
    return true;
  }
  double value = 0.0;
  // Numbers without an exponent part have not been clamped yet, hence the clamp here.
  if (!double_from_parts(negative, significand, saturate_i32(exponent), value)) {
    return fail_here("number out of range");
  }
  out.number_class = Number::Class::floating;
  out.double_value = value;
  return true;
}

// Checks only the grammar and computes nothing, so 1e999 is skipped without complaint although
// read_value would report it as out of range. A minus sign must already be consumed.
bool TextReader::skip_number() {
  if (at_end()) return fail_here("invalid number");
  unsigned char first = static_cast<unsigned char>(data_[pos_++]);
  if (first == '0') {
    if (!at_end() && is_digit(peek())) return fail_next("invalid number");
  } else if (first >= '1' && first <= '9') {
    while (!at_end() && is_digit(peek())) ++pos_;
  } else {
    return fail_here("invalid number");
  }
  if (!at_end() && peek() == '.') {
    ++pos_;
    bool any_digit = false;
    while (!at_end() && is_digit(peek())) {
      ++pos_;
      any_digit = true;
    }
    if (!any_digit) return fail_next("invalid number");
  }
  if (!at_end() && (peek() == 'e' || peek() == 'E')) {
    ++pos_;
    if (!at_end() && (peek() == '+' || peek() == '-')) ++pos_;
    if (at_end()) return fail_here("invalid number");
    if (!is_digit(static_cast<unsigned char>(data_[pos_++]))) return fail_here("invalid number");
    while (!at_end() && is_digit(peek())) ++pos_;
  }
  return true;
}

bool TextReader::read_number(Number& out, std::string_view expected) {
  if (!skip_blanks()) return fail_eof_value();
  unsigned char c = peek();
  if (c == '-') {
    ++pos_;
    return parse_number_after_sign(true, out);
  }
  if (is_digit(c)) return parse_number_after_sign(false, out);
  // A value of another kind is handed on at its first byte, so that wrong_type can describe it.
  return wrong_type(expected);
}

// ---------------------------------------------------------------------------
// Typed reads

bool TextReader::wrong_type(std::string_view expected) {
  std::string found;
  unsigned char c = at_end() ? 0 : peek();
  switch (c) {
    case 'n':
      ++pos_;
      if (!parse_literal("ull")) return false;
      found = found_null();
      break;
    case 't':
      ++pos_;
      if (!parse_literal("rue")) return false;
      found = found_bool(true);
      break;
    case 'f':
      ++pos_;
      if (!parse_literal("alse")) return false;
      found = found_bool(false);
      break;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      bool negative = c == '-';
      if (negative) ++pos_;
      Number number;
      if (!parse_number_after_sign(negative, number)) return false;
      found = found_number(number);
      break;
    }
    case '"':
      ++pos_;
      if (!parse_string_body(scratch_)) return false;
      found = found_string(scratch_);
      break;
    case '[':
      // Brackets are named but not consumed or parsed, so the position stays in front of them.
      found = found_sequence();
      break;
    case '{':
      found = found_map();
      break;
    default:
      return fail_next("expected value");
  }
  return fail_here(invalid_type(found, expected));
}

bool TextReader::read_string(std::string& out) {
  if (!skip_blanks()) return fail_eof_value();
  if (peek() != '"') return wrong_type(kExpectString);
  ++pos_;
  return parse_string_body(out);
}

bool TextReader::read_bool(bool& out) {
  if (!skip_blanks()) return fail_eof_value();
  unsigned char c = peek();
  if (c == 't') {
    ++pos_;
    if (!parse_literal("rue")) return false;
    out = true;
    return true;
  }
  if (c == 'f') {
    ++pos_;
    if (!parse_literal("alse")) return false;
    out = false;
    return true;
  }
  return wrong_type(kExpectBool);
}

// Distinguishes two failures. An integer that is negative or above the limit is an invalid value;
// a floating number is an invalid type, even 1.0. The output is written only on success.
bool TextReader::read_unsigned(std::uint64_t limit, std::string_view expected, std::uint64_t& out) {
  Number number;
  if (!read_number(number, expected)) return false;
  switch (number.number_class) {
    case Number::Class::unsigned_integer:
      if (number.unsigned_value > limit) return fail_here(invalid_value(found_number(number), expected));
      out = number.unsigned_value;
      return true;
    case Number::Class::negative_integer:
      return fail_here(invalid_value(found_number(number), expected));
    case Number::Class::floating:
      break;
  }
  return fail_here(invalid_type(found_number(number), expected));
}

bool TextReader::read_u32(std::uint32_t& out) {
  std::uint64_t value = 0;
  if (!read_unsigned(std::numeric_limits<std::uint32_t>::max(), kExpectU32, value)) return false;
  // The limit passed above makes this narrowing lossless.
  out = static_cast<std::uint32_t>(value);
  return true;
}

bool TextReader::read_u64(std::uint64_t& out) { return read_unsigned(kU64Max, kExpectU64, out); }

bool TextReader::read_f64(double& out) {
  Number number;
  if (!read_number(number, kExpectF64)) return false;
  // Integers are accepted as well and converted, with rounding where a double cannot hold them
  // exactly.
  out = number.as_double();
  return true;
}

bool TextReader::read_optional_u64(std::optional<std::uint64_t>& out) {
  // Only a leading n is taken for null. Everything else, the end of the text included, goes to
  // read_u64, which words the failure.
  if (skip_blanks() && peek() == 'n') {
    ++pos_;
    if (!parse_literal("ull")) return false;
    out.reset();
    return true;
  }
  std::uint64_t value = 0;
  if (!read_u64(value)) return false;
  out = value;
  return true;
}

// ---------------------------------------------------------------------------
// Lists and records

bool TextReader::begin_list(std::string_view expected) {
  if (!skip_blanks()) return fail_eof_value();
  if (peek() != '[') return wrong_type(expected);
  if (!enter()) return false;
  ++pos_;
  return true;
}

// The caller keeps `first`, starting at true, and passes it to each call for one list. A closing
// bracket is seen but not consumed; that is left to the end call. On success with an element
// present, the position is at the element.
bool TextReader::next_element(bool& first, bool& present) {
  if (!skip_blanks()) return fail_next("EOF while parsing a list");
  unsigned char c = peek();
  if (c == ']') {
    present = false;
    return true;
  }
  // The first element needs no comma. In "[,1]" the comma is therefore left for the element's own
  // reader to reject.
  if (first) {
    first = false;
    present = true;
    return true;
  }
  if (c != ',') return fail_next("expected `,` or `]`");
  ++pos_;
  if (!skip_blanks()) return fail_eof_value();
  // Caught here because the next call would take the bracket for a normal end and accept "[1,]".
  if (peek() == ']') return fail_next("trailing comma");
  present = true;
  return true;
}

// Valid only after next_element reported no element, since it steps over the closing bracket
// without looking. It gives back the nesting level taken by begin_list.
bool TextReader::end_list() {
  ++pos_;
  leave();
  return true;
}

bool TextReader::begin_record(std::string_view expectation, Form& form) {
  if (!skip_blanks()) return fail_eof_value();
  unsigned char c = peek();
  if (c != '{' && c != '[') return wrong_type(expectation);
  if (!enter()) return false;
  ++pos_;
  // An array is accepted as a record too; the form tells the caller whether to ask for keys or for
  // elements.
  form = c == '{' ? Form::object : Form::array;
  return true;
}

// Works like next_element for objects: the closing brace stays unread for end_object, and `first`
// must start at true for each object.
bool TextReader::next_key(bool& first, std::string& key, bool& present) {
  if (!skip_blanks()) return fail_next("EOF while parsing an object");
  unsigned char c = peek();
  if (c == '}') {
    present = false;
    return true;
  }
  if (first) {
    first = false;
    if (c != '"') return fail_next("key must be a string");
  } else {
    if (c != ',') return fail_next("expected `,` or `}`");
    ++pos_;
    if (!skip_blanks()) return fail_eof_value();
    if (peek() == '}') return fail_next("trailing comma");
    if (peek() != '"') return fail_next("key must be a string");
  }
  ++pos_;
  if (!parse_string_body(key)) return false;
  // The result can be ignored, because begin_member_value checks for the end again. Skipping now
  // places a duplicate-key error after these blanks.
  skip_blanks();
  present = true;
  return true;
}

bool TextReader::begin_member_value() {
  if (!skip_blanks()) return fail_next("EOF while parsing an object");
  if (peek() != ':') return fail_next("expected `:`");
  ++pos_;
  return true;
}

// Steps over the brace found by next_key. read_record_text calls it before looking for missing
// fields, so that error is placed after the brace.
bool TextReader::end_object() {
  ++pos_;
  leave();
  return true;
}

// Used when all declared fields have been handled. Anything but the closing bracket is an error,
// so an array with more elements than fields is refused.
bool TextReader::end_array_record() {
  if (!skip_blanks()) return fail_next("EOF while parsing a list");
  unsigned char c = peek();
  if (c == ']') {
    ++pos_;
    leave();
    return true;
  }
  if (c == ',') {
    ++pos_;
    // "trailing comma" is reported only if the bracket follows; a further element counts as
    // trailing characters.
    if (skip_blanks() && peek() == ']') return fail_next("trailing comma");
    return fail_next("trailing characters");
  }
  return fail_next("trailing characters");
}

bool TextReader::fail_duplicate(std::string_view key) { return fail_here(duplicate_field(key)); }

bool TextReader::fail_missing(std::string_view key) { return fail_here(missing_field(key)); }

bool TextReader::fail_short(std::size_t count, std::string_view array_text) {
  // next_element has just seen the closing bracket, so stepping over it is valid and puts the
  // error position behind it.
  ++pos_;
  leave();
  return fail_here(invalid_length(count, array_text));
}

bool TextReader::finish() {
  if (skip_blanks()) return fail_next("trailing characters");
  return true;
}

// Passes over one value of any kind without recursion. Open brackets are kept in a string, so deep
// nesting takes heap memory rather than call stack and does not draw on the budget used by enter.
// In [1,{"a":2}] the outer bracket moves onto the stack while the object is open and returns when
// the brace closes.
bool TextReader::skip_value() {
  // Open brackets below the innermost one, which is kept in `enclosing`.
  std::string stack;
  // Zero means that no container is open around the value about to be read.
  char enclosing = 0;
  for (;;) {
    if (!skip_blanks()) return fail_eof_value();
    unsigned char c = peek();
    char opened = 0;
    switch (c) {
      case 'n':
        ++pos_;
        if (!parse_literal("ull")) return false;
        break;
      case 't':
        ++pos_;
        if (!parse_literal("rue")) return false;
        break;
      case 'f':
        ++pos_;
        if (!parse_literal("alse")) return false;
        break;
      case '-':
        ++pos_;
        if (!skip_number()) return false;
        break;
      case '0': case '1': case '2': case '3': case '4':
      case '5': case '6': case '7': case '8': case '9':
        if (!skip_number()) return false;
        break;
      case '"':
        ++pos_;
        if (!skip_string_body()) return false;
        break;
      case '[':
      case '{':
        // The container around the new one waits on the stack until the new one closes.
        if (enclosing != 0) stack.push_back(enclosing);
        enclosing = 0;
        ++pos_;
        opened = static_cast<char>(c);
        break;
      default:
        return fail_next("expected value");
    }

    char frame;
    bool accept_comma;
    if (opened != 0) {
      frame = opened;
      // Right after an opening bracket a comma is not allowed, but an immediate close is.
      accept_comma = false;
    } else if (enclosing != 0) {
      frame = enclosing;
      enclosing = 0;
      accept_comma = true;
    } else if (!stack.empty()) {
      frame = stack.back();
      stack.pop_back();
      accept_comma = true;
    } else {
      // A scalar with no container around it was the whole value.
      return true;
    }

    // One value can end several containers at once, as in "]]}", so closing repeats until a comma
    // or the next item is met.
    for (;;) {
      if (!skip_blanks()) {
        return fail_next(frame == '[' ? "EOF while parsing a list" : "EOF while parsing an object");
      }
      c = peek();
      if (c == ',' && accept_comma) {
        ++pos_;
        break;
      }
      if ((c == ']' && frame == '[') || (c == '}' && frame == '{')) {
        ++pos_;
        if (stack.empty()) return true;
        frame = stack.back();
        stack.pop_back();
        // The closed container is itself an item of its parent, so a comma may follow it there.
        accept_comma = true;
        continue;
      }
      if (accept_comma) return fail_next(frame == '[' ? "expected `,` or `]`" : "expected `,` or `}`");
      break;
    }

    // In an object the key and colon come before each value, so they are passed here and the outer
    // loop again starts at a value. After a comma this also rejects a closing brace.
    if (frame == '{') {
      if (!skip_blanks()) return fail_next("EOF while parsing an object");
      if (peek() != '"') return fail_next("key must be a string");
      ++pos_;
      if (!skip_string_body()) return false;
      if (!skip_blanks()) return fail_next("EOF while parsing an object");
      if (peek() != ':') return fail_next("expected `:`");
      ++pos_;
    }
    enclosing = frame;
  }
}

// ---------------------------------------------------------------------------
// Any value

bool TextReader::read_value(Value& out) {
  if (!skip_blanks()) return fail_eof_value();
  unsigned char c = peek();
  switch (c) {
    case 'n':
      ++pos_;
      if (!parse_literal("ull")) return false;
      out = Value();
      return true;
    case 't':
      ++pos_;
      if (!parse_literal("rue")) return false;
      out = Value(true);
      return true;
    case 'f':
      ++pos_;
      if (!parse_literal("alse")) return false;
      out = Value(false);
      return true;
    case '-':
    case '0': case '1': case '2': case '3': case '4':
    case '5': case '6': case '7': case '8': case '9': {
      bool negative = c == '-';
      if (negative) ++pos_;
      Number number;
      if (!parse_number_after_sign(negative, number)) return false;
      switch (number.number_class) {
        case Number::Class::unsigned_integer:
          out = Value::from_unsigned(number.unsigned_value);
          break;
        case Number::Class::negative_integer:
          out = Value::from_negative(number.negative_value);
          break;
        case Number::Class::floating:
          out = Value::from_double(number.double_value);
          break;
      }
      return true;
    }
    case '"': {
      ++pos_;
      std::string text;
      if (!parse_string_body(text)) return false;
      out = Value(std::move(text));
      return true;
    }
    case '[': {
      if (!enter()) return false;
      ++pos_;
      Array elements;
      bool first = true;
      for (;;) {
        bool present = false;
        if (!next_element(first, present)) return false;
        if (!present) break;
        Value element;
        if (!read_value(element)) return false;
        elements.push_back(std::move(element));
      }
      // next_element has already seen the bracket and end_list always returns true, so the result
      // needs no test.
      end_list();
      out = Value(std::move(elements));
      return true;
    }
    case '{': {
      if (!enter()) return false;
      ++pos_;
      Object members;
      bool first = true;
      std::string key;
      for (;;) {
        bool present = false;
        if (!next_key(first, key, present)) return false;
        if (!present) break;
        if (!begin_member_value()) return false;
        Value member;
        if (!read_value(member)) return false;
        // Members are appended in text order and repeated keys are not rejected, unlike in
        // read_record_text.
        members.emplace_back(std::move(key), std::move(member));
        // The key was moved from, so it gets a fresh string before next_key fills it again.
        key = std::string();
      }
      end_object();
      out = Value(std::move(members));
      return true;
    }
    default:
      return fail_next("expected value");
  }
}

Result<Value> parse_value(std::string_view text) {
  TextReader reader(text);
  Value value;
  // finish runs only if the value was read, and makes text such as "1 2" fail with "trailing
  // characters".
  if (!reader.read_value(value) || !reader.finish()) return reader.error();
  return value;
}

// Accepts a text that is exactly one JSON string, with blanks allowed around it.
Result<std::string> read_whole_string(std::string_view text) {
  TextReader reader(text);
  std::string value;
  if (!reader.read_string(value) || !reader.finish()) return reader.error();
  return value;
}

}  // namespace zelo::json

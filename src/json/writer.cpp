/*
 * Builds JSON by appending to a string that the caller owns. Each value call first goes through
 * before_value, which settles the comma, line break and indent from has_members_, a stack with one
 * flag per open container. key does the same work for an object member and then sets after_key_,
 * so that the value after it adds no separator of its own. Callers keep the order: one value after
 * each key, and a matching close for each open.
 */
#include "json/writer.h"

#include <charconv>

#include "json/numbers.h"
#include "text/utf8.h"

namespace zelo::json {

namespace {

// 0: copy as is; 1: escape; 2: first byte of a multi-byte sequence to check.
struct ByteClasses {
  std::uint8_t kind[256];
  constexpr ByteClasses() : kind() {
    for (int c = 0; c < 0x20; ++c) kind[c] = 1;
    kind[static_cast<unsigned char>('"')] = 1;
    kind[static_cast<unsigned char>('\\')] = 1;
    for (int c = 0x80; c < 0x100; ++c) kind[c] = 2;
  }
};
// Filled at compile time, so append_string can class a byte with a single table lookup.
constexpr ByteClasses kByteClasses;

}  // namespace

// Unescaped bytes are not copied one by one: `run` marks where the pending stretch starts, and it
// is flushed only before an escape, before a replacement, or at the end.
void append_string(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const auto* end = p + text.size();
  const auto* run = p;
  while (p < end) {
    std::uint8_t kind = kByteClasses.kind[*p];
    if (kind == 0) {
      ++p;
      continue;
    }
    if (kind == 2) {
      std::size_t length = text::utf8_sequence_length(p, end);
      // A well-formed sequence stays in the pending run; length 0 means that the bytes at `p` do
      // not form one.
      if (length != 0) {
        p += length;
        continue;
      }
      out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
      out += "\xEF\xBF\xBD";
      // Only one byte is skipped, so the bytes FF FE give two U+FFFD, and a good sequence right
      // after a bad byte is still found.
      run = ++p;
      continue;
    }
    out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
    switch (*p) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\t': out += "\\t"; break;
      case '\n': out += "\\n"; break;
      case '\f': out += "\\f"; break;
      case '\r': out += "\\r"; break;
      default:
        out += "\\u00";
        out += kHex[*p >> 4];
        out += kHex[*p & 0xF];
        break;
    }
    run = ++p;
  }
  out.append(reinterpret_cast<const char*>(run), static_cast<std::size_t>(p - run));
  out += '"';
}

void append_unsigned(std::string& out, std::uint64_t number) {
  // The largest 64-bit number has 20 digits, so to_chars always has room and its error code can be
  // ignored.
  char buffer[24];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, number);
  (void)ec;
  out.append(buffer, end);
}

void Writer::new_line(std::size_t depth) {
  out_ += '\n';
  out_.append(depth * 2, ' ');
}

void Writer::before_value() {
  if (after_key_) {
    after_key_ = false;
    return;
  }
  // A value outside any container gets no separator and no line break.
  if (has_members_.empty()) return;
  if (has_members_.back()) out_ += ',';
  has_members_.back() = true;
  if (layout_ == Layout::pretty) new_line(has_members_.size());
}

void Writer::key(std::string_view name) {
  if (!has_members_.empty()) {
    if (has_members_.back()) out_ += ',';
    has_members_.back() = true;
    if (layout_ == Layout::pretty) new_line(has_members_.size());
  }
  append_string(out_, name);
  out_ += layout_ == Layout::pretty ? ": " : ":";
  after_key_ = true;
}

void Writer::open(char bracket) {
  before_value();
  out_ += bracket;
  has_members_.push_back(false);
}

// Needs an open container, since back() and pop_back() have no meaning on an empty stack.
void Writer::close(char bracket) {
  bool had_members = has_members_.back();
  has_members_.pop_back();
  // The flag is popped first, so the closer is indented one level less than the members and lines
  // up with the line that opened the container.
  if (had_members && layout_ == Layout::pretty) new_line(has_members_.size());
  out_ += bracket;
}

void Writer::string(std::string_view text) {
  before_value();
  append_string(out_, text);
}

void Writer::boolean(bool flag) {
  before_value();
  out_ += flag ? "true" : "false";
}

void Writer::unsigned_integer(std::uint64_t number) {
  before_value();
  append_unsigned(out_, number);
}

void Writer::f64(double number) {
  before_value();
  append_double(out_, number);
}

void Writer::null() {
  before_value();
  out_ += "null";
}

}  // namespace zelo::json

#pragma once

// Reading a record by its field table. A record is accepted in its object
// form (keys naming fields, in any order, other keys skipped) or in its
// array form (field values in declared order). The table fixes the keys,
// the declared order, which fields are required, which have a default (the
// value the record holds when default-constructed) and which are optional.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"
#include "json/messages.h"
#include "json/text_reader.h"
#include "json/value.h"
#include "json/value_reader.h"

namespace zelo::json {

enum class Presence : std::uint8_t {
  required,   // absent fails with "missing field"
  defaulted,  // absent keeps the default; null is a wrong type
  optional,   // absent or null is nothing (the array form still needs the element)
};

template <class R>
struct FieldSchema {
  std::string_view key;
  Presence presence;
  bool (*from_text)(TextReader&, R&);
  Result<void> (*from_value)(const Value&, R&);
};

template <class R, std::size_t N>
struct RecordSchema {
  std::string_view expectation;  // "struct SessionTab"
  std::string_view array_text;   // "struct SessionTab with 4 elements"
  std::array<FieldSchema<R>, N> fields;

  int field_index(std::string_view key) const {
    for (std::size_t i = 0; i < N; ++i) {
      if (fields[i].key == key) return static_cast<int>(i);
    }
    return -1;
  }
};

// --- From text --------------------------------------------------------------

template <class R, std::size_t N>
bool read_record_text(TextReader& in, const RecordSchema<R, N>& schema, R& out) {
  TextReader::Form form;
  if (!in.begin_record(schema.expectation, form)) return false;
  if (form == TextReader::Form::object) {
    std::array<bool, N> seen{};
    std::string key;
    bool first = true;
    for (;;) {
      bool present = false;
      if (!in.next_key(first, key, present)) return false;
      if (!present) break;
      int index = schema.field_index(key);
      if (index < 0) {
        if (!in.begin_member_value() || !in.skip_value()) return false;
        continue;
      }
      const FieldSchema<R>& field = schema.fields[static_cast<std::size_t>(index)];
      if (seen[static_cast<std::size_t>(index)]) return in.fail_duplicate(field.key);
      seen[static_cast<std::size_t>(index)] = true;
      if (!in.begin_member_value() || !field.from_text(in, out)) return false;
    }
    in.end_object();
    for (std::size_t i = 0; i < N; ++i) {
      if (!seen[i] && schema.fields[i].presence == Presence::required) {
        return in.fail_missing(schema.fields[i].key);
      }
    }
    return true;
  }
  bool first = true;
  for (std::size_t i = 0; i < N; ++i) {
    bool present = false;
    if (!in.next_element(first, present)) return false;
    if (present) {
      if (!schema.fields[i].from_text(in, out)) return false;
    } else if (schema.fields[i].presence != Presence::defaulted) {
      return in.fail_short(i, schema.array_text);
    }
  }
  return in.end_array_record();
}

template <class T, class ReadElement>
bool read_list_text(TextReader& in, std::vector<T>& out, ReadElement read_element) {
  out.clear();
  if (!in.begin_list()) return false;
  bool first = true;
  for (;;) {
    bool present = false;
    if (!in.next_element(first, present)) return false;
    if (!present) break;
    T element{};
    if (!read_element(in, element)) return false;
    out.push_back(std::move(element));
  }
  return in.end_list();
}

inline bool read_string_list_text(TextReader& in, std::vector<std::string>& out) {
  return read_list_text(in, out, [](TextReader& reader, std::string& text) { return reader.read_string(text); });
}

// Reads one whole text holding the record and nothing after it but blanks.
template <class R, std::size_t N>
Result<R> read_record_from_text(std::string_view text, const RecordSchema<R, N>& schema,
                                Utf8Check utf8 = Utf8Check::check) {
  TextReader in(text, utf8);
  R record{};
  if (!read_record_text(in, schema, record) || !in.finish()) return in.error();
  return record;
}

// --- From a parsed value --------------------------------------------------------

template <class R, std::size_t N>
Result<void> read_record_map(const Object& members, const RecordSchema<R, N>& schema, R& out) {
  std::array<bool, N> seen{};
  for (const Member& member : members) {
    int index = schema.field_index(member.first);
    if (index < 0) continue;
    seen[static_cast<std::size_t>(index)] = true;
    Result<void> read = schema.fields[static_cast<std::size_t>(index)].from_value(member.second, out);
    if (!read) return read;
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (!seen[i] && schema.fields[i].presence == Presence::required) {
      return Error(missing_field(schema.fields[i].key));
    }
  }
  return {};
}

template <class R, std::size_t N>
Result<void> read_record_array(const Array& elements, const RecordSchema<R, N>& schema, R& out) {
  for (std::size_t i = 0; i < N; ++i) {
    if (i < elements.size()) {
      Result<void> read = schema.fields[i].from_value(elements[i], out);
      if (!read) return read;
    } else if (schema.fields[i].presence != Presence::defaulted) {
      return Error(invalid_length(elements.size(), schema.array_text));
    }
  }
  if (elements.size() > N) return Error(invalid_length(elements.size(), kExpectFewerElements));
  return {};
}

template <class R, std::size_t N>
Result<void> read_record_value(const Value& value, const RecordSchema<R, N>& schema, R& out) {
  if (value.is_object()) return read_record_map(value.as_object(), schema, out);
  if (value.is_array()) return read_record_array(value.as_array(), schema, out);
  return wrong_type(value, schema.expectation);
}

template <class T, class ReadElement>
Result<void> read_list_value(const Value& value, std::vector<T>& out, ReadElement read_element) {
  if (!value.is_array()) return wrong_type(value, kExpectSequence);
  std::vector<T> elements;
  elements.reserve(value.as_array().size());
  for (const Value& element : value.as_array()) {
    T item{};
    Result<void> read = read_element(element, item);
    if (!read) return read;
    elements.push_back(std::move(item));
  }
  out = std::move(elements);
  return {};
}

}  // namespace zelo::json

/*
 * Looks up one command argument by key in the call's payload, converts it to a C++ type and words
 * any failure for that key. The typed getters share one path: required or optional finds the
 * value, then wrap runs a reader over it and hands a bare reading message to invalid, which adds
 * key and command. The payload is held by pointer and the command name by view, so both must
 * outlive the object.
 */
#include "json/arguments.h"

#include "json/value_reader.h"

namespace zelo::json {

namespace {

// Runs a bare-message reader and wraps its failure for `key`.
template <class T, class Read>
Result<T> wrap(const CommandArguments& arguments, std::string_view key, const Value& value, Read read) {
  // The reader fills this in place, so T must be default-constructible. A partly filled value is
  // dropped when the read fails.
  T out{};
  Result<void> result = read(value, out);
  if (!result) return arguments.invalid(key, result.message());
  return out;
}

}  // namespace

Error CommandArguments::invalid(std::string_view key, std::string_view reason) const {
  std::string text = "invalid args `";
  text += key;
  text += "` for command `";
  text += command_;
  text += "`: ";
  text += reason;
  return Error(std::move(text));
}

Result<const Value*> CommandArguments::required(std::string_view key) const {
  // A null pointer marks a bytes payload and must be ruled out before find is called through it.
  if (payload_ == nullptr) {
    std::string reason = "command ";
    reason += command_;
    reason += " expected a value for key ";
    reason += key;
    reason += " but the IPC call used a bytes payload";
    return invalid(key, reason);
  }
  const Value* value = payload_->find(key);
  // Only an absent key counts as missing here. A key that holds JSON null is returned like other
  // values, and the reader that follows decides about it.
  if (value == nullptr) {
    std::string reason = "command ";
    reason += command_;
    reason += " missing required key ";
    reason += key;
    return invalid(key, reason);
  }
  return value;
}

Result<const Value*> CommandArguments::optional(std::string_view key) const {
  // With a null payload required always fails, so taking its error is valid and both lookups share
  // one text.
  if (payload_ == nullptr) return required(key).error();
  const Value* value = payload_->find(key);
  // Success with a null pointer means that nothing was given, which callers must keep apart from a
  // failed Result.
  if (value == nullptr || value->is_null()) return static_cast<const Value*>(nullptr);
  return value;
}

Result<std::string> CommandArguments::text(std::string_view key) const {
  Result<const Value*> value = required(key);
  if (!value) return value.error();
  return wrap<std::string>(*this, key, **value, read_string);
}

Result<std::optional<std::string>> CommandArguments::optional_text(std::string_view key) const {
  Result<const Value*> value = optional(key);
  if (!value) return value.error();
  // The Result tells whether the lookup worked, the pointer inside it whether there is a value.
  // Without this second test, **value would dereference null.
  if (*value == nullptr) return std::optional<std::string>();
  Result<std::string> text = wrap<std::string>(*this, key, **value, read_string);
  if (!text) return text.error();
  return std::optional<std::string>(std::move(text).value());
}

Result<bool> CommandArguments::flag(std::string_view key) const {
  Result<const Value*> value = required(key);
  if (!value) return value.error();
  return wrap<bool>(*this, key, **value, read_bool);
}

Result<std::optional<bool>> CommandArguments::optional_flag(std::string_view key) const {
  Result<const Value*> value = optional(key);
  if (!value) return value.error();
  if (*value == nullptr) return std::optional<bool>();
  Result<bool> flag = wrap<bool>(*this, key, **value, read_bool);
  if (!flag) return flag.error();
  return std::optional<bool>(flag.value());
}

Result<double> CommandArguments::number(std::string_view key) const {
  Result<const Value*> value = required(key);
  if (!value) return value.error();
  return wrap<double>(*this, key, **value, read_f64);
}

Result<std::uint8_t> CommandArguments::byte(std::string_view key) const {
  Result<const Value*> value = required(key);
  if (!value) return value.error();
  return wrap<std::uint8_t>(*this, key, **value, read_u8);
}

Result<std::size_t> CommandArguments::index(std::string_view key) const {
  Result<const Value*> value = required(key);
  if (!value) return value.error();
  return wrap<std::size_t>(*this, key, **value, read_usize);
}

Result<std::vector<std::string>> CommandArguments::texts(std::string_view key) const {
  Result<const Value*> value = required(key);
  if (!value) return value.error();
  return wrap<std::vector<std::string>>(*this, key, **value, read_string_list);
}

Result<std::optional<std::vector<std::string>>> CommandArguments::optional_texts(std::string_view key) const {
  Result<const Value*> value = optional(key);
  if (!value) return value.error();
  // Absent or null gives an empty optional, whereas a value that is present goes through the list
  // reader, even if it has no elements.
  if (*value == nullptr) return std::optional<std::vector<std::string>>();
  Result<std::vector<std::string>> list = wrap<std::vector<std::string>>(*this, key, **value, read_string_list);
  if (!list) return list.error();
  return std::optional<std::vector<std::string>>(std::move(list).value());
}

}  // namespace zelo::json

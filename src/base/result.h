/*
 * Carries either a value or an Error out of an operation that can fail. Callers test `ok()` first
 * and read `value()` or `error()` after it; the implicit constructors let a function return a
 * plain value or an Error directly. The void form has no value to hold, so it keeps a flag beside
 * an Error instead of a variant.
 */
#pragma once

// Errors are values: a failing operation returns the sentence the user will
// see, and callers pass it on or prefix it ("Could not save: " + cause).

#include <cassert>
#include <string>
#include <utility>
#include <variant>

namespace zelo {

struct Error {
  std::string message;

  explicit Error(std::string text) : message(std::move(text)) {}

  // The same error with a lower-level cause appended after ": ".
  static Error with_cause(std::string_view sentence, std::string_view cause) {
    std::string text(sentence);
    text += ": ";
    text += cause;
    return Error(std::move(text));
  }

  friend bool operator==(const Error&, const Error&) = default;
};

template <typename T>
class [[nodiscard]] Result {
 public:
  // Index 0 means success and index 1 failure; `ok()` and the accessors rely on that order.
  Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
  Result(Error error) : state_(std::in_place_index<1>, std::move(error)) {}

  bool ok() const { return state_.index() == 0; }
  explicit operator bool() const { return ok(); }

  T& value() & {
    assert(ok());
    return std::get<0>(state_);
  }
  const T& value() const& {
    assert(ok());
    return std::get<0>(state_);
  }
  T&& value() && {
    assert(ok());
    // Moving the value out leaves the index at 0, so `ok()` still answers true for an emptied
    // result.
    return std::get<0>(std::move(state_));
  }
  T* operator->() { return &value(); }
  const T* operator->() const { return &value(); }
  T& operator*() & { return value(); }
  const T& operator*() const& { return value(); }

  const Error& error() const& {
    assert(!ok());
    return std::get<1>(state_);
  }
  Error&& error() && {
    assert(!ok());
    return std::get<1>(std::move(state_));
  }
  const std::string& message() const { return error().message; }

 private:
  std::variant<T, Error> state_;
};

template <>
class [[nodiscard]] Result<void> {
 public:
  Result() = default;
  Result(Error error) : error_(std::move(error)), failed_(true) {}

  bool ok() const { return !failed_; }
  explicit operator bool() const { return ok(); }

  const Error& error() const& {
    assert(!ok());
    return error_;
  }
  Error&& error() && {
    assert(!ok());
    return std::move(error_);
  }
  const std::string& message() const { return error().message; }

 private:
  // Error has no default constructor, so success needs a placeholder; `failed_` alone decides the
  // outcome.
  Error error_{std::string()};
  bool failed_ = false;
};

}  // namespace zelo

#pragma once

// The declaration of a command's arguments: each command names its arguments
// once, in the order they are read, e.g.
//   Arguments{Text{"tabId"}, Flag{"enabled"}}
// and its body then takes their values after the context (see
// `CommandTable::add`). Reading stops at the first failure, whose text (see
// json/arguments.h) is the reply; the body then does not run.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "base/result.h"
#include "json/arguments.h"
#include "json/value.h"

namespace zelo::dispatch {

using json::CommandArguments;

struct Text {
  std::string_view key;
  using Type = std::string;
  Result<Type> read(const CommandArguments& call) const { return call.text(key); }
};
struct OptionalText {
  std::string_view key;
  using Type = std::optional<std::string>;
  Result<Type> read(const CommandArguments& call) const { return call.optional_text(key); }
};
struct Flag {
  std::string_view key;
  using Type = bool;
  Result<Type> read(const CommandArguments& call) const { return call.flag(key); }
};
struct OptionalFlag {
  std::string_view key;
  using Type = std::optional<bool>;
  Result<Type> read(const CommandArguments& call) const { return call.optional_flag(key); }
};
struct Number {
  std::string_view key;
  using Type = double;
  Result<Type> read(const CommandArguments& call) const { return call.number(key); }
};
struct Byte {
  std::string_view key;
  using Type = std::uint8_t;
  Result<Type> read(const CommandArguments& call) const { return call.byte(key); }
};
struct Index {
  std::string_view key;
  using Type = std::size_t;
  Result<Type> read(const CommandArguments& call) const { return call.index(key); }
};
struct Texts {
  std::string_view key;
  using Type = std::vector<std::string>;
  Result<Type> read(const CommandArguments& call) const { return call.texts(key); }
};
struct OptionalTexts {
  std::string_view key;
  using Type = std::optional<std::vector<std::string>>;
  Result<Type> read(const CommandArguments& call) const { return call.optional_texts(key); }
};
// A required argument read by a record reader (`Result<T>(const json::Value&)`).
template <class Reader>
struct Record {
  std::string_view key;
  Reader reader;
  using Type = std::remove_cvref_t<decltype(*std::declval<std::invoke_result_t<const Reader&, const json::Value&>>())>;
  Result<Type> read(const CommandArguments& call) const { return call.read<Type>(key, reader); }
};
template <class Reader>
Record(std::string_view, Reader) -> Record<Reader>;

// The arguments of one command, in their order.
template <class... Declared>
class Arguments {
 public:
  explicit Arguments(Declared... declared) : declared_(std::move(declared)...) {}

  // Reads every argument in order and answers `then(values...)`, or the
  // first failure.
  template <class Then>
  std::invoke_result_t<Then&, typename Declared::Type&&...> read_then(const CommandArguments& call,
                                                                       Then&& then) const {
    return read_from<0, std::invoke_result_t<Then&, typename Declared::Type&&...>>(call, then);
  }

 private:
  template <std::size_t I, class Reply, class Then, class... Values>
  Reply read_from(const CommandArguments& call, Then& then, Values&&... values) const {
    if constexpr (I == sizeof...(Declared)) {
      return then(std::forward<Values>(values)...);
    } else {
      auto value = std::get<I>(declared_).read(call);
      if (!value) return std::move(value).error();
      return read_from<I + 1, Reply>(call, then, std::forward<Values>(values)..., std::move(value).value());
    }
  }

  std::tuple<Declared...> declared_;
};

}  // namespace zelo::dispatch

#pragma once

// Readers over parsed values (command arguments, replies already parsed).
// They follow the same rules as the text readers, and their messages carry
// no position.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "json/value.h"

namespace zelo::json {

Result<void> read_string(const Value& value, std::string& out);
// null reads as nothing.
Result<void> read_optional_string(const Value& value, std::optional<std::string>& out);
Result<void> read_bool(const Value& value, bool& out);
Result<void> read_u8(const Value& value, std::uint8_t& out);
Result<void> read_u32(const Value& value, std::uint32_t& out);
Result<void> read_u64(const Value& value, std::uint64_t& out);
Result<void> read_usize(const Value& value, std::size_t& out);
// Any number; an integer is converted to the nearest double.
Result<void> read_f64(const Value& value, double& out);
Result<void> read_string_list(const Value& value, std::vector<std::string>& out);

// The wrong-type failure for `value` against `expected`.
Error wrong_type(const Value& value, std::string_view expected);

}  // namespace zelo::json

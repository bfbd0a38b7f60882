#pragma once

// The fixed texts of reading errors. A message names what stood in the JSON
// (the found part) and what the reader wanted (the expected part):
//   invalid type: <found>, expected <expected>
//   invalid value: <found>, expected <expected>
//   invalid length <count>, expected <expected>
//   missing field `<key>` / duplicate field `<key>`

#include <cstddef>
#include <string>
#include <string_view>

#include "json/numbers.h"

namespace zelo::json {

class Value;

// Found parts.
std::string found_null();
std::string found_bool(bool flag);
std::string found_number(const Number& number);
std::string found_string(std::string_view text);  // string "<text, escaped for display>"
std::string found_sequence();
std::string found_map();
std::string found_value(const Value& value);

// Appends `text` between double quotes, with quotes, backslashes and
// characters that do not display (controls, format and unassigned
// characters, separators other than the space, combining marks) escaped.
void append_quoted_for_display(std::string& out, std::string_view text);

std::string invalid_type(std::string_view found, std::string_view expected);
std::string invalid_value(std::string_view found, std::string_view expected);
std::string invalid_length(std::size_t count, std::string_view expected);
std::string missing_field(std::string_view key);
std::string duplicate_field(std::string_view key);
std::string unknown_variant(std::string_view tag, std::string_view first, std::string_view second);

// Expected parts shared by several readers.
inline constexpr std::string_view kExpectString = "a string";
inline constexpr std::string_view kExpectBool = "a boolean";
inline constexpr std::string_view kExpectU8 = "u8";
inline constexpr std::string_view kExpectU32 = "u32";
inline constexpr std::string_view kExpectU64 = "u64";
inline constexpr std::string_view kExpectUsize = "usize";
inline constexpr std::string_view kExpectF64 = "f64";
inline constexpr std::string_view kExpectSequence = "a sequence";
inline constexpr std::string_view kExpectFewerElements = "fewer elements in array";

}  // namespace zelo::json

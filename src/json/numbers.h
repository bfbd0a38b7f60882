#pragma once

// Number text as the readers and writers see it: the decimal-to-double
// conversion that every reader shares, and the shortest round-trip layout
// in which the writer and the error messages show a double.

#include <cstdint>
#include <string>

namespace zelo::json {

// A JSON number after reading: its class decides which types accept it.
struct Number {
  enum class Class : std::uint8_t {
    unsigned_integer,  // no fraction, no exponent, not negative, fits 64 bits
    negative_integer,  // no fraction, no exponent, negative, fits 64 bits
    floating,          // everything else, -0 included
  };
  Class number_class = Class::unsigned_integer;
  std::uint64_t unsigned_value = 0;  // unsigned_integer
  std::int64_t negative_value = 0;   // negative_integer
  double double_value = 0.0;         // floating

  double as_double() const;
};

// Significand times ten to the exponent, with the sign applied last.
// Returns false when the magnitude is too large for a double.
bool double_from_parts(bool negative, std::uint64_t significand, std::int64_t exponent, double& out);

// Appends the shortest text that reads back as `value`: "1.0", "0.5",
// "1.2000000000000002", "1e16", "1.5e-7", "-0.0". Not finite: "null".
void append_double(std::string& out, double value);
std::string format_double(double value);

}  // namespace zelo::json

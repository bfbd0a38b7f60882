/*
 * Converts between decimal number parts and doubles. double_from_parts scales an integer
 * significand with a table of powers of ten built at compile time. append_double goes the other
 * way: it takes the shortest round-trip digits from std::to_chars and places the point or exponent
 * itself.
 */
#include "json/numbers.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstring>

namespace zelo::json {

namespace {

// 1e0 .. 1e308, each the double nearest to the power of ten.
constexpr std::array<double, 309> make_powers_of_ten() {
  std::array<double, 309> table{};
  // Written out by the compiler from literals so that every entry is the
  // correctly rounded value, not a product of rounded values.
#define ZELO_POW_ROW(d) 1e##d##0, 1e##d##1, 1e##d##2, 1e##d##3, 1e##d##4, 1e##d##5, 1e##d##6, 1e##d##7, 1e##d##8, 1e##d##9
  // The rows cover 1e10 to 1e299. The last nine entries are written singly because a row for 30
  // would include 1e309, which no double can hold. 10 + 290 + 9 makes 309 entries, so the index
  // equals the exponent.
  constexpr double literals[] = {
      1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9,
      ZELO_POW_ROW(1), ZELO_POW_ROW(2), ZELO_POW_ROW(3), ZELO_POW_ROW(4), ZELO_POW_ROW(5),
      ZELO_POW_ROW(6), ZELO_POW_ROW(7), ZELO_POW_ROW(8), ZELO_POW_ROW(9), ZELO_POW_ROW(10),
      ZELO_POW_ROW(11), ZELO_POW_ROW(12), ZELO_POW_ROW(13), ZELO_POW_ROW(14), ZELO_POW_ROW(15),
      ZELO_POW_ROW(16), ZELO_POW_ROW(17), ZELO_POW_ROW(18), ZELO_POW_ROW(19), ZELO_POW_ROW(20),
      ZELO_POW_ROW(21), ZELO_POW_ROW(22), ZELO_POW_ROW(23), ZELO_POW_ROW(24), ZELO_POW_ROW(25),
      ZELO_POW_ROW(26), ZELO_POW_ROW(27), ZELO_POW_ROW(28), ZELO_POW_ROW(29),
      1e300, 1e301, 1e302, 1e303, 1e304, 1e305, 1e306, 1e307, 1e308};
#undef ZELO_POW_ROW
  for (std::size_t i = 0; i < table.size(); ++i) table[i] = literals[i];
  return table;
}

constexpr std::array<double, 309> kPowersOfTen = make_powers_of_ten();

}  // namespace

double Number::as_double() const {
  switch (number_class) {
    case Class::unsigned_integer:
      return static_cast<double>(unsigned_value);
    case Class::negative_integer:
      return static_cast<double>(negative_value);
    case Class::floating:
      break;
  }
  return double_value;
}

bool double_from_parts(bool negative, std::uint64_t significand, std::int64_t exponent, double& out) {
  double f = static_cast<double>(significand);
  for (;;) {
    // The negation needs an exponent above the lowest 64-bit value. TextReader clamps it to 32
    // bits before the call.
    std::int64_t magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude <= 308) {
      if (exponent >= 0) {
        f *= kPowersOfTen[static_cast<std::size_t>(magnitude)];
        if (std::isinf(f)) return false;
      } else {
        // Dividing by a positive power avoids negative powers of ten, which binary cannot hold
        // exactly: 15 with exponent -1 becomes 15 / 10 = 1.5.
        f /= kPowersOfTen[static_cast<std::size_t>(magnitude)];
      }
      break;
    }
    // Zero stays zero at any scale, so 0e400 is accepted. This also ends the loop once division
    // has underflowed.
    if (f == 0.0) break;
    if (exponent >= 0) return false;
    // Below -308 the scaling takes several steps: 1 with exponent -320 is divided by 1e308, then
    // by 1e12.
    f /= 1e308;
    exponent += 308;
  }
  out = negative ? -f : f;
  return true;
}

void append_double(std::string& out, double value) {
  if (!std::isfinite(value)) {
    out += "null";
    return;
  }
  if (value == 0.0) {
    out += std::signbit(value) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits and exponent, then laid out again.
  char buffer[64];
  // At most 17 digits with sign, point and exponent fit the buffer, so the error code is ignored.
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  (void)ec;
  const char* p = buffer;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  char digits[32];
  int digit_count = 0;
  while (p < end && *p != 'e') {
    if (*p != '.') digits[digit_count++] = *p;
    ++p;
  }
  int exponent10 = 0;
  bool negative_exponent = false;
  // A plus sign and leading zeros drop out here: "e-07" gives 7, then -7.
  for (const char* q = p + 1; q < end; ++q) {
    if (*q == '-') {
      negative_exponent = true;
    } else if (*q >= '0' && *q <= '9') {
      exponent10 = exponent10 * 10 + (*q - '0');
    }
  }
  if (negative_exponent) exponent10 = -exponent10;
  // With digits D (m of them): 10^(kk-1) <= |value| < 10^kk.
  int kk = exponent10 + 1;
  int m = digit_count;
  // 1200 has digits 12, m = 2 and kk = 4, so two zeros and ".0" follow. 1e16 has kk = 17 and falls
  // through to the exponent form.
  if (0 <= kk - m && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(m));
    out.append(static_cast<std::size_t>(kk - m), '0');
    out += ".0";
  } else if (0 < kk && kk <= 16) {
    out.append(digits, static_cast<std::size_t>(kk));
    out += '.';
    out.append(digits + kk, static_cast<std::size_t>(m - kk));
  } else if (-5 < kk && kk <= 0) {
    // 0.00012 has digits 12 and kk = -3, hence three zeros after the point. 1e-6 has kk = -5 and
    // takes the exponent form.
    out += "0.";
    out.append(static_cast<std::size_t>(-kk), '0');
    out.append(digits, static_cast<std::size_t>(m));
  } else {
    out += digits[0];
    if (m > 1) {
      out += '.';
      out.append(digits + 1, static_cast<std::size_t>(m - 1));
    }
    out += 'e';
    char exponent_text[16];
    auto [exponent_end, exponent_ec] = std::to_chars(exponent_text, exponent_text + sizeof exponent_text, kk - 1);
    (void)exponent_ec;
    out.append(exponent_text, exponent_end);
  }
}

std::string format_double(double value) {
  std::string text;
  append_double(text, value);
  return text;
}

}  // namespace zelo::json

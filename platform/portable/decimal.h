// Unsigned 64-bit division and decimal printing done with 32-bit operations
// only. A 32-bit target's compiler turns a 64-bit `/` or `%` into a call of
// a library helper (__udivdi3, __umoddi3); on the 16-bit DOS build those
// helpers do not exist (libgcc's are protected-mode code), so the counts that
// must stay exact past 4 GiB are divided and printed here instead. On 64-bit
// targets this is simply portable code.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace decimal {

struct quotient_and_remainder {
  std::uint64_t quotient;
  std::uint64_t remainder;
};

// n / d and n % d for a divisor below 65536 (not 0): long division in four
// 16-bit digits, each step a 32-bit division whose dividend is below d * 65536.
constexpr quotient_and_remainder divide_small(std::uint64_t n, std::uint32_t d) {
  std::uint64_t quotient = 0;
  std::uint32_t remainder = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    std::uint32_t part = remainder << 16 | static_cast<std::uint32_t>(n >> shift & 0xFFFF);
    quotient |= std::uint64_t{part / d} << shift;
    remainder = part % d;
  }
  return {quotient, remainder};
}

// n / d and n % d for any divisor but 0: the small case above, or shifts and
// subtractions, one quotient bit at a time.
constexpr quotient_and_remainder divide(std::uint64_t n, std::uint64_t d) {
  if (d < 0x10000) return divide_small(n, static_cast<std::uint32_t>(d));
  std::uint64_t quotient = 0, remainder = 0;
  for (int bit = 63; bit >= 0; --bit) {
    bool carry = remainder >> 63 != 0;  // the shift below would lose it
    remainder = remainder << 1 | (n >> bit & 1);
    if (carry || remainder >= d) {
      remainder -= d;
      quotient |= std::uint64_t{1} << bit;
    }
  }
  return {quotient, remainder};
}

// The most digits a 64-bit value has.
inline constexpr std::size_t max_digits = 20;

// Writes the decimal digits of v (no sign, no padding) at out, which has
// room for max_digits; returns how many were written.
constexpr std::size_t write_digits(std::uint64_t v, char* out) {
  char reversed[max_digits] = {};
  std::size_t n = 0;
  // Four digits per 64-bit step, then the 16-bit rest one digit at a time.
  do {
    quotient_and_remainder step = divide_small(v, 10000);
    auto group = static_cast<std::uint32_t>(step.remainder);
    v = step.quotient;
    for (int i = 0; i < 4 && (v != 0 || group != 0); ++i) {
      reversed[n++] = static_cast<char>('0' + group % 10);
      group /= 10;
    }
  } while (v != 0);
  if (n == 0) reversed[n++] = '0';
  for (std::size_t i = 0; i < n; ++i) out[i] = reversed[n - 1 - i];
  return n;
}

inline std::string to_string(std::uint64_t v) {
  char digits[max_digits];
  return std::string(digits, write_digits(v, digits));
}

}  // namespace decimal

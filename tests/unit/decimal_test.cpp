// 64-bit division and decimal printing with 32-bit operations only
// (decimal.h), checked against the host's own 64-bit arithmetic.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

#include "decimal.h"

namespace {

// 2^64 - 1 has twenty digits, so it is both the longest number to print and the largest dividend
// and divisor below.
constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();

TEST(decimal, digits_at_every_boundary) {
  // Ten to the nineteenth stands here because the loop below ends at 10^18, the last power for
  // which p * 10 still fits in 64 bits.
  const std::uint64_t values[] = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 10000, 10001, 65535, 65536, 99999999,
                                  100000000, 4294967295, 4294967296, 10000000000000000000u, most - 1, most};
  for (std::uint64_t v : values) EXPECT_EQ(decimal::to_string(v), std::to_string(v));
  // Every power of ten, and its neighbours: groups of four zeros inside a number.
  for (std::uint64_t p = 1; p <= most / 10; p *= 10)
    for (std::uint64_t v : {p - 1, p, p + 1, p * 10 - 1}) EXPECT_EQ(decimal::to_string(v), std::to_string(v)) << v;
}

TEST(decimal, write_digits_writes_no_more_than_it_returns) {
  // The one byte beyond the digits is a guard: it must still hold '#' after the longest number, so
  // no terminating zero may be written either.
  char out[decimal::max_digits + 1];
  std::fill(std::begin(out), std::end(out), '#');
  EXPECT_EQ(decimal::write_digits(most, out), 20u);
  EXPECT_EQ(std::string(out, 20), "18446744073709551615");
  EXPECT_EQ(out[20], '#');
  EXPECT_EQ(decimal::write_digits(0, out), 1u);
  EXPECT_EQ(out[0], '0');
  EXPECT_EQ(out[1], '8');  // left as the last call wrote it
}

TEST(decimal, random_values_of_every_width) {
  std::mt19937_64 random(11);
  for (int i = 0; i < 20000; ++i) {
    // The shift by 0 to 63 bits spreads the lengths. Unshifted, about nineteen in twenty values
    // would have 19 or 20 digits.
    std::uint64_t v = random() >> (random() % 64);
    ASSERT_EQ(decimal::to_string(v), std::to_string(v));
  }
}

// d must not be zero, since the host's own / and % are undefined there. A failed ASSERT leaves
// this helper alone, so the caller's loop goes on to the next pair.
void expect_division(std::uint64_t n, std::uint64_t d) {
  decimal::quotient_and_remainder r = decimal::divide(n, d);
  ASSERT_EQ(r.quotient, n / d) << n << " / " << d;
  ASSERT_EQ(r.remainder, n % d) << n << " % " << d;
}

TEST(decimal, divide_by_divisors_small_and_large) {
  // The divisors crowd around 2^16, 2^32 and 2^63, where a number starts to need another
  // half-word, another word or the top bit. From 2^63 up the quotient can be no more than 1.
  const std::uint64_t divisors[] = {1, 2, 3, 7, 10, 1000, 10000, 65535, 65536, 65537, 4294967295, 4294967296,
                                    (std::uint64_t{1} << 63) - 1, std::uint64_t{1} << 63, (std::uint64_t{1} << 63) + 1,
                                    most - 1, most};
  const std::uint64_t dividends[] = {0, 1, 999, 1000, 65535, 65536, 4294967295, 4294967296, 123456789012345678,
                                     std::uint64_t{1} << 63, most - 1, most};
  for (std::uint64_t d : divisors)
    for (std::uint64_t n : dividends) expect_division(n, d);
}

TEST(decimal, divide_random) {
  std::mt19937_64 random(1011);
  for (int i = 0; i < 50000; ++i) {
    std::uint64_t n = random() >> (random() % 64);
    std::uint64_t d = random() >> (random() % 64);
    // A large shift can leave no bits at all, and zero is no divisor.
    if (d == 0) d = 1;
    expect_division(n, d);
  }
}

TEST(decimal, divide_small_agrees_with_divide) {
  std::mt19937_64 random(5);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t n = random();
    // d runs from 1 to 65535, so it fits in 16 bits and is not zero, while n keeps its full width.
    auto d = static_cast<std::uint32_t>(random() % 65535 + 1);
    decimal::quotient_and_remainder r = decimal::divide_small(n, d);
    ASSERT_EQ(r.quotient, n / d);
    ASSERT_EQ(r.remainder, n % d);
  }
}

// Usable where a constant is wanted.
static_assert(decimal::divide(most, 10).remainder == 5);
// Both asserts are worked out while compiling, so divide has to stay constexpr; a wrong result
// stops the build before a test can run.
static_assert(decimal::divide(std::uint64_t{1} << 40, std::uint64_t{1} << 20).quotient == std::uint64_t{1} << 20);

}  // namespace

// The eight bytes that end a word: ; ! . ? / , space and line feed, as a
// table for the byte-by-byte tier, and in the forms the vector tiers test
// them in (kernels.cpp): a lookup by each half of a byte, and one by
// its low six bits (every delimiter lies below 0x40).
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace translator {

inline constexpr std::string_view delimiter_bytes = ";!.?/, \n";

// 1 for a delimiter, else 0.
inline constexpr std::array<std::uint8_t, 256> delimiter_table = [] {
  std::array<std::uint8_t, 256> table{};
  for (char c : delimiter_bytes) table[static_cast<unsigned char>(c)] = 1;
  return table;
}();

inline bool is_delimiter_byte(char c) { return delimiter_table[static_cast<unsigned char>(c)] != 0; }

// A byte is a delimiter when the entry of its low nibble and the entry of
// its high nibble share a bit: bit 0 for high nibble 2 (low 0, 1, C, E, F:
// space ! , . /), bit 1 for high nibble 3 (low B, F: ; ?), bit 2 for high
// nibble 0 (low A: line feed). Bytes from 0x80 on find 0 in the high table.
inline constexpr std::array<std::uint8_t, 16> low_nibble_bits = {1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 4, 2, 1, 0, 1, 3};
inline constexpr std::array<std::uint8_t, 16> high_nibble_bits = {4, 0, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};

// Entry i is i for a delimiter and i ^ 1 otherwise: a byte equals the entry
// of its low six bits exactly when it is a delimiter.
inline constexpr std::array<std::uint8_t, 64> delimiter_echo = [] {
  std::array<std::uint8_t, 64> table{};
  for (std::size_t i = 0; i < 64; ++i) table[i] = static_cast<std::uint8_t>(delimiter_table[i] ? i : i ^ 1);
  return table;
}();

constexpr bool tables_agree() {
  for (unsigned b = 0; b < 256; ++b) {
    bool by_nibbles = (low_nibble_bits[b & 15] & high_nibble_bits[b >> 4]) != 0;
    bool by_echo = delimiter_echo[b & 63] == b;
    if (by_nibbles != (delimiter_table[b] != 0) || by_echo != (delimiter_table[b] != 0)) return false;
  }
  return true;
}
static_assert(tables_agree(), "the vector tiers' delimiter tables disagree with the table");

}  // namespace translator

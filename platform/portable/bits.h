// Bit and byte helpers for the cores: the same source on every target, in
// plain C++ that compilers turn into the machine's own instructions where it
// has them (bsf/tzcnt, bswap). Nothing here calls a runtime helper, so it is
// also safe in the freestanding 16-bit build, where 64-bit library helpers
// cannot run.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace bits {

constexpr std::uint32_t byte_swap32(std::uint32_t v) {
  return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

constexpr std::uint64_t byte_swap64(std::uint64_t v) {
  return std::uint64_t{byte_swap32(static_cast<std::uint32_t>(v))} << 32 | byte_swap32(static_cast<std::uint32_t>(v >> 32));
}

// A little-endian load from any address.
inline std::uint64_t load_le64(const char* p) {
  std::uint64_t v;
  std::memcpy(&v, p, sizeof v);
  if constexpr (std::endian::native == std::endian::big) v = byte_swap64(v);
  return v;
}

// The index of the lowest set bit; v must not be 0. Where 64-bit registers
// are missing, the two halves are asked in turn (a 64-bit count would call a
// library helper there).
inline unsigned lowest_set_bit(std::uint64_t v) {
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
  return static_cast<unsigned>(std::countr_zero(v));
#else
  auto low = static_cast<std::uint32_t>(v);
  if (low != 0) return static_cast<unsigned>(std::countr_zero(low));
  return 32 + static_cast<unsigned>(std::countr_zero(static_cast<std::uint32_t>(v >> 32)));
#endif
}

// The index of the highest set bit; v must not be 0. The same care as above.
inline unsigned highest_set_bit(std::uint64_t v) {
#if defined(__x86_64__) || defined(_M_X64) || defined(__aarch64__)
  return 63 - static_cast<unsigned>(std::countl_zero(v));
#else
  auto high = static_cast<std::uint32_t>(v >> 32);
  if (high != 0) return 63 - static_cast<unsigned>(std::countl_zero(high));
  return 31 - static_cast<unsigned>(std::countl_zero(static_cast<std::uint32_t>(v)));
#endif
}

}  // namespace bits

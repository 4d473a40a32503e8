// The DOS primitives' block sizes. Data, buffers, heap and stack share a
// 64 KiB segment (in rustik, with a keyword table of 34 KiB), so blocks are
// small. rustik's filter takes up to 80 bytes of heap per byte of its input
// block (its buffers grow with the block plus a carried word, and grow
// twice over when that first happens), so 128 bytes; output goes out in
// blocks of 512 bytes, a disk sector.
#pragma once

#include <cstddef>

namespace platform {

inline constexpr std::size_t input_block_size = 128;
inline constexpr std::size_t output_block_size = 512;

}  // namespace platform

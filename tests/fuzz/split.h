// Cutting fuzz input into blocks: the cut points come from the input itself,
// so that the fuzzer explores them like any other byte.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace fuzzing {

// Block sizes from a seed: each 1 to 64 bytes, or up to 4096 now and then.
inline std::vector<std::size_t> block_sizes(std::uint64_t seed, std::size_t total) {
  std::vector<std::size_t> sizes;
  std::uint64_t state = seed * 0x9E3779B97F4A7C15 + 1;
  for (std::size_t used = 0; used < total;) {
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCD;
    state ^= state >> 29;
    std::size_t size = state % 16 == 0 ? 1 + state % 4096 : 1 + state % 64;
    if (size > total - used) size = total - used;
    sizes.push_back(size);
    used += size;
  }
  return sizes;
}

// The first bytes of the input as a number, the rest as the data.
inline std::uint64_t take_seed(std::string_view& data, std::size_t bytes) {
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < bytes && !data.empty(); ++i) {
    seed = seed << 8 | static_cast<unsigned char>(data.front());
    data.remove_prefix(1);
  }
  return seed;
}

}  // namespace fuzzing

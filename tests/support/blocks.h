// Input handed to a core in blocks, as a program hands it what it reads:
// cut at places a test chooses, or at places drawn from a seed, so that a
// fuzzer explores the cuts like any other byte of its input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Calls take with each block of input in turn: up to the first cut, from
// each cut to the next, and from the last cut to the end. The cuts ascend;
// a cut at 0 or at the end makes an empty block, which a core must take too.
template <typename Take>
void for_each_block(std::string_view input, std::span<const std::size_t> cuts, Take&& take) {
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    take(input.substr(from, cut - from));
    from = cut;
  }
  take(input.substr(from));
}

// What a push core (the filter, the scanner) writes for input pushed in
// the blocks between the cuts, and then finished.
template <typename Core>
std::string pushed_in_blocks(Core&& core, std::string_view input, std::span<const std::size_t> cuts = {}) {
  std::string out;
  for_each_block(input, cuts, [&](std::string_view block) { out += core.push(block); });
  out += core.finish();
  return out;
}

// Cuts of a text of size total drawn from a seed: blocks of 1 to 64 bytes,
// or up to 4096 now and then.
inline std::vector<std::size_t> seeded_cuts(std::uint64_t seed, std::size_t total) {
  std::vector<std::size_t> cuts;
  std::uint64_t state = seed * 0x9E3779B97F4A7C15 + 1;
  for (std::size_t at = 0;;) {
    state ^= state >> 33;
    state *= 0xFF51AFD7ED558CCD;
    state ^= state >> 29;
    std::size_t size = state % 16 == 0 ? 1 + state % 4096 : 1 + state % 64;
    if (size >= total - at) return cuts;
    at += size;
    cuts.push_back(at);
  }
}

// The first bytes of a fuzzer's input as a number, the rest as its data.
inline std::uint64_t take_seed(std::string_view& data, std::size_t bytes) {
  std::uint64_t seed = 0;
  for (std::size_t i = 0; i < bytes && !data.empty(); ++i) {
    seed = seed << 8 | static_cast<unsigned char>(data.front());
    data.remove_prefix(1);
  }
  return seed;
}

}  // namespace testing_support

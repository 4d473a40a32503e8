// Tables that more than one tier's primitives look up, built at compile
// time: plain data, the same on every target.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tiers {

// For each pattern of eight bits, the indices of those set, in order, and
// their number: a mask turned into offsets a byte at a time.
struct lane_lists {
  alignas(8) std::array<std::array<std::uint8_t, 8>, 256> lanes{};
  std::array<std::uint8_t, 256> count{};
};

inline constexpr lane_lists set_lanes = [] {
  lane_lists t;
  for (unsigned m = 0; m < 256; ++m) {
    unsigned at = 0;
    for (unsigned i = 0; i < 8; ++i)
      if ((m >> i) & 1) t.lanes[m][at++] = static_cast<std::uint8_t>(i);
    t.count[m] = static_cast<std::uint8_t>(at);
  }
  return t;
}();

// Line feeds to CR LF eight bytes at a time, whatever their number: for
// each pattern of LFs among eight bytes, the byte shuffle that spreads them
// over up to 16 bytes with a CR before each LF. The shuffle's source is the
// eight bytes then CRs: index 8 is a CR; 0x80, past the bytes spread, gives
// a zero (or whatever the tier's shuffle gives for it), which the next
// eight bytes overwrite.
inline constexpr std::uint8_t crlf_cr_index = 8;

struct crlf_orders {
  alignas(16) std::uint8_t order[256][16];
};

inline constexpr crlf_orders crlf_spreads = [] {
  crlf_orders t{};
  for (unsigned lfs = 0; lfs < 256; ++lfs) {
    unsigned at = 0;
    for (unsigned i = 0; i < 8; ++i) {
      if ((lfs >> i) & 1) t.order[lfs][at++] = crlf_cr_index;
      t.order[lfs][at++] = static_cast<std::uint8_t>(i);
    }
    while (at < 16) t.order[lfs][at++] = 0x80;
  }
  return t;
}();

}  // namespace tiers

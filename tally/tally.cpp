// The letter count: a text pushed in blocks, counted by the kernel of the
// tier chosen for this processor (kernels.cpp), and the scalar count by
// tables of byte values.
#include "tally.h"

#include <cstring>
#include <limits>

namespace tally {

letter_tally::letter_tally(std::optional<tiers::tier> wanted) {
  const tiers::kernel<count_kernel>& chosen = choose_kernel(wanted);
  tier_ = chosen.level;
  kernel_ = chosen.run;
}

void letter_tally::add(std::span<const char> text) {
  characters_ += text.size();
  kernel_.count(reinterpret_cast<const unsigned char*>(text.data()), text.size(), counts_);
}

bool letter_tally::add_text(std::span<const char> raw) {
  if (ended_) return true;
  const counted_text text =
      kernel_.count_text(reinterpret_cast<const unsigned char*>(raw.data()), raw.size(), counts_);
  characters_ += text.length - text.returns;
  ended_ = text.ended;
  return ended_;
}

namespace {

void fold(byte_counts& counts) {
  add_letters(counts, counts.totals);
  for (auto& table : counts.by_byte) table.fill(0);
  counts.unfolded = 0;
}

}  // namespace

// The tables count every byte value, so that they tell the carriage returns
// and the Ctrl-Zs too.
marks_met count_by_bytes(const unsigned char* p, std::size_t size, byte_counts& counts) {
  auto& by_byte = counts.by_byte;
  const auto in_tables = [&by_byte](unsigned char byte) {
    return std::uint64_t{by_byte[0][byte]} + by_byte[1][byte];
  };
  marks_met met{0, 0};
  while (size > 0) {
    // A piece small enough that no 32-bit count can overflow in it.
    std::size_t piece = size < (std::size_t{1} << 30) ? size : (std::size_t{1} << 30);
    if (counts.unfolded + piece > std::numeric_limits<std::uint32_t>::max()) fold(counts);
    counts.unfolded += piece;
    const marks_met before{in_tables(carriage_return), in_tables(end_of_text)};
    std::size_t i = 0;
    for (; i + 4 <= piece; i += 4) {
      ++by_byte[0][p[i]];
      ++by_byte[1][p[i + 1]];
      ++by_byte[0][p[i + 2]];
      ++by_byte[1][p[i + 3]];
    }
    for (; i < piece; ++i) ++by_byte[0][p[i]];
    met.returns += in_tables(carriage_return) - before.returns;
    met.ends += in_tables(end_of_text) - before.ends;
    p += piece;
    size -= piece;
  }
  return met;
}

void add_letters(const byte_counts& counts, count_table& totals) {
  for (const auto& table : counts.by_byte)
    for (std::size_t i = 0; i < letter_count; ++i) totals[i] += table['A' + i] + table['a' + i];
}

void letter_tally::join(const letter_tally& later) {
  const count_table added = later.counts();
  for (std::size_t i = 0; i < letter_count; ++i) counts_.totals[i] += added[i];
  characters_ += later.characters_;
  ended_ = ended_ || later.ended_;
}

void letter_tally::restart() {
  counts_ = {};
  characters_ = 0;
  ended_ = false;
}

count_table letter_tally::counts() const {
  count_table counts = counts_.totals;
  add_letters(counts_, counts);
  return counts;
}

}  // namespace tally

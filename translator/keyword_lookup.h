// The keyword lookup behind find_keyword, inline for the filter's inner loop.
//
// A word must be 2 to 11 bytes long to match anything. Its first 16 bytes
// are loaded as two 64-bit words; a multiplicative hash, chosen at compile
// time so that no two keywords collide, picks the only candidate, which a
// few whole-word operations accept or reject. The index keeps the first
// index of a duplicated keyword, so it answers exactly what a scan of the
// table from index 0 answers.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "bits.h"
#include "keyword_table.h"

namespace translator::lookup {

inline constexpr std::size_t shortest_keyword = 2;
inline constexpr std::size_t longest_keyword = 11;
inline constexpr std::size_t padding = 16;  // bytes readable from a word's start
inline constexpr int none = -1;

constexpr char upcase(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// --- the hash index ------------------------------------------------------
//
// A word's bytes are hashed with 0x20 set in every byte, which folds the case
// of letters (and maps a few other bytes onto each other, harmlessly: the
// keywords stay apart, which the search below makes sure of). The exact test
// then sets 0x20 only where the candidate keyword has a letter and compares
// with the keyword in lower case: a letter matches in either case, every
// other byte only itself.

inline constexpr int slot_bits = 11;
inline constexpr std::size_t slot_count = std::size_t{1} << slot_bits;
inline constexpr std::uint64_t fold_all = 0x2020202020202020;

constexpr std::size_t slot_of(std::uint64_t low, std::uint64_t multiplier) {
  return static_cast<std::size_t>((low * multiplier) >> (64 - slot_bits));
}

// A candidate: the keyword in lower case as two zero-padded little-endian
// words, and the 0x20 bits of its letters. Zero padding stands for the size:
// a word holds no zero byte, so equal bytes mean equal sizes.
struct candidate {
  std::uint64_t low = 0, high = 0;
  std::uint64_t fold_low = 0, fold_high = 0;
};

// An empty slot points at a sentinel behind the last keyword that no word
// equals, so the lookup needs no branch: a zero byte followed by a non-zero
// one, where a word (no zero byte in it, zero padding behind it) has its
// zeros only at the end.
inline constexpr std::uint8_t no_keyword = keyword_count;

struct hash_index {
  std::uint64_t multiplier = 0;
  std::array<std::uint8_t, slot_count> slots{};
  std::array<candidate, keyword_count + 1> candidates{};
};

constexpr candidate candidate_for(std::string_view keyword) {
  candidate c;
  for (std::size_t i = 0; i < keyword.size(); ++i) {
    char k = keyword[i];
    bool letter = (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z');
    std::uint64_t byte = static_cast<unsigned char>(letter ? static_cast<char>(k | 0x20) : k);
    std::uint64_t fold = letter ? 0x20 : 0;
    (i < 8 ? c.low : c.high) |= byte << (8 * (i % 8));
    (i < 8 ? c.fold_low : c.fold_high) |= fold << (8 * (i % 8));
  }
  return c;
}

constexpr std::uint64_t hashed_bytes(std::string_view keyword) {
  std::uint64_t present = keyword.size() >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * keyword.size())) - 1;
  return candidate_for(keyword).low | (fold_all & present);
}

constexpr hash_index build_index() {
  hash_index index;
  for (std::size_t i = 0; i < keyword_count; ++i) index.candidates[i] = candidate_for(keyword_entries[i].keyword);
  index.candidates[no_keyword] = {0, 1, 0, 0};
  std::uint64_t multiplier = 0x9E3779B97F4A7C15;
  for (int attempt = 0; attempt < 100000; ++attempt, multiplier += 0x2545F4914F6CDD1E) {
    index.slots.fill(no_keyword);
    bool perfect = true;
    for (std::size_t i = 0; i < keyword_count && perfect; ++i) {
      std::uint8_t& slot = index.slots[slot_of(hashed_bytes(keyword_entries[i].keyword), multiplier | 1)];
      if (slot == no_keyword) {
        slot = static_cast<std::uint8_t>(i);
      } else if (keyword_entries[slot].keyword != keyword_entries[i].keyword) {
        perfect = false;  // two different keywords collide: try the next multiplier
      }                   // else a duplicate: the earlier index stays
    }
    if (perfect) {
      index.multiplier = multiplier | 1;
      return index;
    }
  }
  return index;  // multiplier 0: caught below
}

inline constexpr hash_index index = build_index();
static_assert(index.multiplier != 0, "no collision-free multiplier for the keyword table");

constexpr bool keywords_fit() {
  for (const keyword_entry& e : keyword_entries) {
    if (e.keyword.size() < shortest_keyword || e.keyword.size() > longest_keyword) return false;
    for (char c : e.keyword)
      if (c == '\0' || (c >= 'A' && c <= 'Z')) return false;  // stored in lower case
  }
  return true;
}
static_assert(keywords_fit(), "keywords outside what the packed lookup handles");

// Per word size (clamped to 16): which bytes of the two words belong to it,
// and the fold bits over those bytes for hashing.
struct size_masks {
  std::uint64_t low = 0, high = 0, fold = 0, unused = 0;  // 32 bytes: indexed by a shift
};

inline constexpr std::array<size_masks, 17> masks_by_size = [] {
  std::array<size_masks, 17> all{};
  for (std::size_t n = 0; n <= 16; ++n) {
    for (std::size_t i = 0; i < n; ++i) (i < 8 ? all[n].low : all[n].high) |= std::uint64_t{0xFF} << (8 * (i % 8));
    all[n].fold = fold_all & all[n].low;
  }
  return all;
}();

// Hides how a value was computed from the optimiser, so that selections made
// from it with masks stay selections instead of becoming branches again.
template <typename T>
inline T opaque(T value) {
#if defined(__GNUC__)
  asm("" : "+r"(value));
#endif
  return value;
}

// What a lookup found, in the form a branch-free caller wants: the candidate
// index (sentinel included) and a mask of all ones if it is the word's keyword.
struct found {
  std::size_t candidate;
  std::uint64_t match_mask;
};

// The lookup without a branch, for a word without zero bytes; `padding`
// bytes must be readable at word. A word longer than 16 bytes has no zero
// among its first 16, where every keyword has some, so it matches nothing.
inline found find_masked(const char* word, std::size_t size) {
  const size_masks& m = masks_by_size[size < padding ? size : padding];
  std::uint64_t low = bits::load_le64(word) & m.low;
  std::uint64_t high = bits::load_le64(word + 8) & m.high;
  std::uint8_t i = index.slots[slot_of(low | m.fold, index.multiplier)];
  const candidate& c = index.candidates[i];
  std::uint64_t differs = ((low | c.fold_low) ^ c.low) | ((high | c.fold_high) ^ c.high);
  return {i, opaque(std::uint64_t{0} - (differs == 0))};
}

// The index of any word's keyword, or none. No keyword holds a zero byte.
inline int find(std::string_view word) {
  if (word.size() - shortest_keyword > longest_keyword - shortest_keyword) return none;
  if (word.find('\0') != std::string_view::npos) return none;
  char padded[padding] = {};
  std::memcpy(padded, word.data(), word.size());
  found f = find_masked(padded, word.size());
  return f.match_mask ? static_cast<int>(f.candidate) : none;
}

}  // namespace translator::lookup

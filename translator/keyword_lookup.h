// The keyword lookup, inline for the filter's inner loop.
//
// A word must be 2 to 11 bytes long to match anything. Its first 16 bytes
// are loaded as two 64-bit words; a multiplicative hash, chosen at compile
// time so that no two keywords collide, picks the only candidate, which a
// few whole-word operations accept or reject. A repeated keyword keeps its
// first index, so the lookup answers exactly what a scan of the table from
// index 0 answers.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "bits.h"
#include "keyword_table.h"

namespace translator::lookup {

inline constexpr std::size_t shortest_keyword = 2;
inline constexpr std::size_t longest_keyword = 11;
inline constexpr std::size_t padding = 16;  // bytes readable from a word's start
inline constexpr int none = -1;

// --- the hash table ------------------------------------------------------
//
// A word is hashed with 0x20 set in every byte, which folds the case of
// letters (and maps a few other bytes onto each other, harmlessly: the
// keywords stay apart, which the search below makes sure of). The exact test
// then sets 0x20 only where the candidate keyword has a letter and compares
// with the keyword in lower case: a letter matches in either case, every
// other byte only itself.

inline constexpr int slot_bits = 10;
inline constexpr std::size_t slot_count = std::size_t{1} << slot_bits;
inline constexpr std::uint64_t fold_all = 0x2020202020202020;

constexpr std::size_t slot_of(std::uint64_t hashed, std::uint64_t multiplier) {
  return static_cast<std::size_t>((hashed * multiplier) >> (64 - slot_bits));
}

// A keyword in lower case as two zero-padded little-endian words, and the
// 0x20 bits of its letters. Zero padding stands for the size: a word holds
// no zero byte, so equal bytes mean equal sizes. An empty slot leads to the
// entry behind the last keyword, a zero byte followed by a non-zero one,
// which no word equals, so the lookup needs no branch.
struct candidate {
  std::uint64_t low = 0, high = 1;
  std::uint64_t fold_low = 0, fold_high = 0;
};

// Two small tables that stay in the first-level cache beside the text
// streaming through it: a byte per slot (the keyword's index), then the
// keywords (a table of whole keywords per slot, 16 KiB and more, would
// not stay there). The masks per word size
// (clamped to 16), which bytes of the two words belong to the word, are kept
// beside them, so that one base register reaches all.
inline constexpr std::uint8_t no_keyword = keyword_count;

struct hash_table {
  std::uint64_t multiplier = 0;
  std::array<std::uint64_t, 17> low_bytes{}, high_bytes{};
  std::array<candidate, keyword_count + 1> candidates{};
  std::array<std::uint8_t, slot_count> keyword_index{};  // no_keyword in an empty slot
};

constexpr std::uint64_t packed(std::string_view keyword, std::size_t from, bool fold) {
  std::uint64_t v = 0;
  for (std::size_t i = from; i < from + 8 && i < keyword.size(); ++i) {
    char k = keyword[i];
    bool letter = (k >= 'a' && k <= 'z') || (k >= 'A' && k <= 'Z');
    std::uint64_t byte = fold ? (letter ? 0x20 : 0) : static_cast<unsigned char>(letter ? static_cast<char>(k | 0x20) : k);
    v |= byte << (8 * (i - from));
  }
  return v;
}

constexpr std::uint64_t hashed_bytes(std::string_view keyword) {
  std::uint64_t present = keyword.size() >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * keyword.size())) - 1;
  return (packed(keyword, 0, false) | fold_all) & present;
}

// Each keyword's hashed bytes; 0 for a repeated keyword, which needs no slot.
inline constexpr std::array<std::uint64_t, keyword_count> hashed_keywords = [] {
  std::array<std::uint64_t, keyword_count> hashed{};
  for (std::size_t i = 0; i < keyword_count; ++i) {
    bool repeated = false;
    for (std::size_t j = 0; j < i; ++j) repeated = repeated || keyword_entries[j].keyword == keyword_entries[i].keyword;
    hashed[i] = repeated ? 0 : hashed_bytes(keyword_entries[i].keyword);
  }
  return hashed;
}();

constexpr bool collision_free(std::uint64_t multiplier) {
  std::array<std::uint64_t, slot_count / 64> used{};
  for (std::uint64_t hashed : hashed_keywords) {
    if (hashed == 0) continue;
    std::size_t s = slot_of(hashed, multiplier);
    if ((used[s / 64] >> (s % 64)) & 1) return false;
    used[s / 64] |= std::uint64_t{1} << (s % 64);
  }
  return true;
}

// The multipliers tried, in turn, until one gives every keyword a slot of
// its own: from the golden ratio's (made odd; its bits spread), in steps
// of an even constant of spread bits, so that each stays odd, at most
// multiplier_attempts of them; the build fails if none does.
inline constexpr std::uint64_t first_multiplier = 0x9E3779B97F4A7C15;
inline constexpr std::uint64_t multiplier_step = 0x2545F4914F6CDD1E;
inline constexpr int multiplier_attempts = 20000;

constexpr hash_table build_table() {
  hash_table table;
  std::uint64_t multiplier = first_multiplier | 1;
  for (int attempt = 0; attempt < multiplier_attempts && !collision_free(multiplier); ++attempt)
    multiplier += multiplier_step;
  if (!collision_free(multiplier)) return table;  // multiplier 0: caught below
  table.multiplier = multiplier;
  for (std::size_t n = 0; n <= 16; ++n) {
    table.low_bytes[n] = n >= 8 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * n)) - 1;
    table.high_bytes[n] = n <= 8 ? 0 : n >= 16 ? ~std::uint64_t{0} : (std::uint64_t{1} << (8 * (n - 8))) - 1;
  }
  table.keyword_index.fill(no_keyword);
  for (std::size_t i = keyword_count; i-- > 0;) {  // downwards: the first of a repeated keyword stays
    std::string_view k = keyword_entries[i].keyword;
    table.candidates[i] = {packed(k, 0, false), packed(k, 8, false), packed(k, 0, true), packed(k, 8, true)};
    table.keyword_index[slot_of(hashed_bytes(k), multiplier)] = static_cast<std::uint8_t>(i);
  }
  return table;
}

inline constexpr hash_table table = build_table();
static_assert(table.multiplier != 0, "no collision-free multiplier for the keyword table");

constexpr bool keywords_fit() {
  for (const keyword_entry& e : keyword_entries) {
    if (e.keyword.size() < shortest_keyword || e.keyword.size() > longest_keyword) return false;
    for (char c : e.keyword)
      if (c == '\0' || (c >= 'A' && c <= 'Z')) return false;  // stored in lower case
  }
  return keyword_count < 255;  // an index fits a byte, with room for "none"
}
static_assert(keywords_fit(), "keywords outside what the packed lookup handles");

// What a lookup found, in the form a branch-free caller wants: the index of
// the only keyword the word could be (no_keyword included), and 1 if it is
// that keyword (else 0).
struct probe {
  std::uint32_t keyword;
  std::uint32_t matched;
};

// The test of a word, given its bytes cut to its size: low holds the first
// 8, high the next 8 (bytes past the word zero). A word longer than 16 bytes
// has no zero among its first 16, where every keyword has some, so it
// matches nothing.
inline probe probe_cut(std::uint64_t low, std::uint64_t high, std::uint64_t hashed) {
  std::uint8_t i = table.keyword_index[slot_of(hashed, table.multiplier)];
  const candidate& k = table.candidates[i];
  std::uint64_t differs = ((low | k.fold_low) ^ k.low) | ((high | k.fold_high) ^ k.high);
  return {i, static_cast<std::uint32_t>(differs == 0)};
}

// The lookup without a branch, for a word without zero bytes; `padding`
// bytes must be readable at word.
inline probe find_masked(const char* word, std::size_t size) {
  std::size_t n = size < padding ? size : padding;
  std::uint64_t w0 = bits::load_le64(word), w1 = bits::load_le64(word + 8);
  std::uint64_t low = table.low_bytes[n];
  return probe_cut(w0 & low, w1 & table.high_bytes[n], (w0 | fold_all) & low);
}

// The index of any word's keyword, or none. No keyword holds a zero byte.
inline int find(std::string_view word) {
  if (word.size() - shortest_keyword > longest_keyword - shortest_keyword) return none;
  if (word.find('\0') != std::string_view::npos) return none;
  char padded[padding] = {};
  std::memcpy(padded, word.data(), word.size());
  probe p = find_masked(padded, word.size());
  return p.matched ? static_cast<int>(p.keyword) : none;
}

}  // namespace translator::lookup

// The filter's kernels, one per instruction-set tier, and the list the
// filter chooses from. Each vector rule (the delimiter mask, the "ing" rule,
// the finish, the word finder) is written once below as a template over a
// tier's primitives (tiers/) and the filter's own operations built on them;
// these carry the tier's target attribute, and each tier's kernel, which has
// the same attribute and flattens, inlines the template and them into one
// function. On x86-64 every program holds the four tiers (never built with a
// flag for the whole file), and the processor is asked at run time which it
// can run; elsewhere there is only the scalar one. A processor with SSSE3
// but not AVX2 runs SSE2: SSSE3 is no tier of its own.
//
// What differs between the tiers is each one's primitives (tiers/): how a
// chunk's LFs become CR LF and how a mask of delimiters becomes offsets;
// and here how the delimiters are found (SSE2: by compares; AVX2 and NEON:
// by the nibble tables; AVX-512: by one permute) and how the lookups are
// sieved: not at all on SSE2, eight words at a time on AVX2 (by the first
// four bytes of each) and on AVX-512 (by the first eight).
#include <bit>
#include <cstddef>

#include "filter.h"
#include "filter_core.h"

// NEON is a tier on AArch64: llvm-mca, on traces of whole runs
// (bench/neon-estimate.sh), puts its kernel at about twice the scalar
// kernel's speed on Neoverse N1 and on Cortex-A72.
#if defined(TIERS_NEON)
#define TRANSLATOR_NEON 1
#endif

#if defined(TIERS_X86)
#include "avx2.h"
#include "avx512.h"
#include "sse2.h"

// The rules' templates take and return vectors wider than the file's own
// instruction set (wrapped in a struct above 128 bits); they are only ever
// inlined into a kernel that has it, so no call crosses the ABI gcc warns
// of. gcc 12's AVX-512 intrinsics leave their unused pass-through operands
// uninitialised on purpose.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#if !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#pragma GCC diagnostic ignored "-Wuninitialized"
#endif
#elif defined(TRANSLATOR_NEON)
#include "neon.h"
#endif

namespace translator {
namespace {

#if defined(TIERS_X86) || defined(TRANSLATOR_NEON)

// --- the rules, once for every instruction set ----------------------------

// Bit i set when p[i] is a delimiter; 64 bytes must be readable at p.
template <class isa>
TIERS_RULE std::uint64_t delimiter_mask64(const char* p) {
  return tiers::bits64<isa>([p](std::size_t k) TIERS_RULE_LAMBDA { return isa::delimiters(isa::load(p + k)); });
}

// The chunk at p with the "ing" rule applied: a "g" after "in" and before a
// delimiter becomes an apostrophe. p[-2] to p[width] must be readable.
template <class isa>
TIERS_RULE typename isa::vec with_ing_rule(const char* p) {
  typename isa::vec here = isa::load(p);
  auto g = isa::both(isa::both(isa::eq(here, 'g'), isa::eq(isa::load(p - 1), 'n')),
                     isa::both(isa::eq(isa::load(p - 2), 'i'), isa::delimiters(isa::load(p + 1))));
  return isa::bit_xor(here, isa::keep_where(g, isa::splat('g' ^ '\'')));
}

// The operations translate_words needs, from an instruction set's
// primitives.
template <class isa>
struct vector_ops : isa {
  TIERS_RULE static std::size_t find_word_ends(const char* text, std::size_t from, std::size_t to,
                                               std::uint32_t* ends) {
    std::uint32_t* const first = ends;
    for (std::size_t at = from; at < to; at += 64) {
      std::uint64_t mask = delimiter_mask64<isa>(text + at);
      if (to - at < 64) mask &= tiers::low_bits(to - at);
      ends += isa::store_bit_offsets(mask, static_cast<std::uint32_t>(at), ends);
    }
    return static_cast<std::size_t>(ends - first);
  }

  // staging[0, size) to out, a chunk at a time: the "ing" rule, and CR LF
  // if asked. staging[-2, size + width + 1) is readable (the guard, and the
  // zeros behind the staged bytes); the zeros processed past size come out
  // as zeros, which the returned size leaves out.
  TIERS_RULE static std::size_t finish(const char* staging, std::size_t size, char* out, bool crlf) {
    char* const first = out;
    std::size_t i = 0;
    for (; i < size; i += isa::width) {
      typename isa::vec v = with_ing_rule<isa>(staging + i);
      if (crlf) {
        out = isa::store_crlf(v, out);
      } else {
        isa::store(out, v);
        out += isa::width;
      }
    }
    return static_cast<std::size_t>(out - first) - (i - size);
  }
};

// The delimiters of delimiters.h by its nibble tables: a delimiter where
// the entries of its two halves share a bit (a byte lookup within 16 bytes:
// AVX2's vpshufb, NEON's tbl).
template <class isa>
TIERS_RULE typename isa::mask delimiters_by_nibbles(typename isa::vec v) {
  typename isa::vec low = isa::look_up16(isa::table16(low_nibble_bits.data()), isa::bit_and(v, isa::splat(0x0F)));
  typename isa::vec high = isa::look_up16(isa::table16(high_nibble_bits.data()), isa::high_nibbles(v));
  return isa::share_bits(low, high);
}

#define TRANSLATOR_KERNELS(tier, attribute, isa)                                                              \
  attribute TIERS_KERNEL core::progress translate_##tier(const char* text, std::size_t size, std::size_t slice,      \
                                                         bool first_may_match, bool crlf, const core::buffers& b,  \
                                                         char*& out) {                                             \
    return core::translate_words<vector_ops<isa>>(text, size, slice, first_may_match, crlf, b, out);                \
  }                                                                                                                \
  attribute TIERS_KERNEL std::uint64_t delimiter_mask_##tier(const char* text) { return delimiter_mask64<isa>(text); }

#endif  // TIERS_X86 || TRANSLATOR_NEON

#if defined(TIERS_X86)

// --- SSE2 -------------------------------------------------------------------

// 128-bit vectors, masks as vectors of 0 or 0xFF bytes.
// The filter's operations on SSE2's primitives.
struct sse2_filter : tiers::sse2 {
  static lookup::probe probe(const char* word, std::size_t size) { return lookup::find_masked(word, size); }
  static void copy64(char* to, const char* from) { std::memcpy(to, from, 64); }
  static void copy32(char* to, const char* from) { std::memcpy(to, from, 32); }

  // Pairs of delimiters one bit apart share a compare: with bit 0 set,
  // space (0x20) and "!" (0x21) both read "!", "." (0x2E) and "/" (0x2F)
  // both "/"; with bit 2 set, ";" (0x3B) and "?" (0x3F) both read "?".
  static mask delimiters(vec v) {
    const vec v1 = bit_or(v, splat(1)), v4 = bit_or(v, splat(4));
    return either(either(either(eq(v1, '!'), eq(v1, '/')), either(eq(v4, '?'), eq(v, ','))), eq(v, '\n'));
  }

  static std::size_t look_up_words(const char* text, const std::uint32_t* ends, std::size_t count, std::uint32_t* hits,
                                   std::size_t found) {
    return core::look_up_each<sse2_filter>(text, ends, count, hits, found);
  }
};

// --- AVX2 and AVX-512 -------------------------------------------------------

// For each size up to 16, 0xFF in the bytes of a word of that size.
struct size_masks {
  alignas(16) std::array<std::array<std::uint8_t, 16>, core::noted_size_limit + 1> bytes{};
};

inline constexpr size_masks word_bytes = [] {
  size_masks t;
  for (std::size_t n = 0; n <= core::noted_size_limit; ++n)
    for (std::size_t i = 0; i < n; ++i) t.bytes[n][i] = 0xFF;
  return t;
}();
static_assert(offsetof(lookup::candidate, high) == offsetof(lookup::candidate, low) + 8 &&
              offsetof(lookup::candidate, fold_high) == offsetof(lookup::candidate, fold_low) + 8);

// The lookup of a noted word (see core::sieves): the hash of its first
// eight bytes cut by bzhi, the test of all 16 in one vector.
TIERS_AVX2 inline lookup::probe probe_of_note(const char* text, core::note n) {
  std::uint32_t stop = n.end(), size = n.size();
  const char* word = text + stop - size;
  std::uint64_t hashed = tiers::low_bits_of(bits::load_le64(word) | lookup::fold_all, 8 * size);
  std::uint8_t i = lookup::table.keyword_index[lookup::slot_of(hashed, lookup::table.multiplier)];
  const lookup::candidate& k = lookup::table.candidates[i];
  return {i, static_cast<std::uint32_t>(tiers::same16(word, word_bytes.bytes[size].data(), &k.fold_low, &k.low))};
}

// The notes of eight words (their ends and sizes; the sizes no more than
// core::noted_size_limit), those of `chosen` first, in order.
using lanes = tiers::avx2_lanes32;

TIERS_AVX2 inline lanes::vec notes_of(lanes::vec stops, lanes::vec sizes, unsigned chosen) {
  lanes::vec notes = lanes::bit_or(lanes::shift_left<core::marked_end::mark_bits>(stops), sizes);
  return lanes::permute(notes, lanes::widened(tiers::set_lanes.lanes[chosen].data()));
}

// The sieve of AVX2: a word's first four bytes, hashed as the lookup
// hashes them (0x20 set, cut to the word's size), with the size added in,
// and multiplied, pick a bit in each of three maps of 256 bits (by bits 24
// to 31 of two products, and 16 to 23 of the first), which are set for the
// keywords. A word passes if all three are. It only sieves: a word of prose
// passes when it starts with the same four bytes as a keyword and has its
// size, or by chance.
inline constexpr std::uint32_t prefix_size_factor = 0x01000193;
// The two 32-bit multipliers of both sieves' hashes: odd, and with their
// bits spread (the golden ratio's, and a constant of MurmurHash3's finish).
inline constexpr std::uint32_t golden_multiplier = 0x9E3779B1, murmur_multiplier = 0x85EBCA77;
struct prefix_map {
  std::uint32_t multiplier;
  int shift;  // of the bits that pick the map's bit
  alignas(32) std::array<std::uint32_t, 8> used{};
};

constexpr prefix_map make_prefix_map(std::uint32_t multiplier, int shift) {
  prefix_map map{multiplier, shift};
  for (const keyword_entry& e : keyword_entries) {
    std::string_view k = e.keyword;
    auto prefix = static_cast<std::uint32_t>(lookup::hashed_bytes(k.substr(0, std::min<std::size_t>(k.size(), 4))));
    std::uint32_t key = prefix + static_cast<std::uint32_t>(k.size()) * prefix_size_factor;
    std::uint32_t bit = ((key * multiplier) >> shift) & 0xFF;
    map.used[bit / 32] |= std::uint32_t{1} << (bit % 32);
  }
  return map;
}

inline constexpr std::array<prefix_map, 3> prefix_maps = {
    make_prefix_map(golden_multiplier, 24), make_prefix_map(murmur_multiplier, 24), make_prefix_map(golden_multiplier, 16)};

// The filter's operations on AVX2's primitives.
struct avx2_filter : tiers::avx2 {
  TIERS_AVX2 static mask delimiters(vec v) { return delimiters_by_nibbles<tiers::avx2>(v); }

  // Bit 0 of each lane: whether the bit that the lane's hash picks in the
  // map is set (see prefix_maps).
  TIERS_AVX2 static lanes::vec in_map(const prefix_map& map, lanes::vec hashed, int shift) {
    lanes::vec word = lanes::permute(lanes::load(map.used.data()), lanes::shift_right(hashed, shift + 5));
    return lanes::shift_right(word, lanes::bit_and(lanes::shift_right(hashed, shift), lanes::splat(31)));
  }

  // The sieve of pass 2: it notes the words that may be keywords, eight at
  // a time, behind the `notes` already noted, and returns their count (in
  // prose the keywords and one other word in twenty, and no branch on
  // which); pass 3 looks only those up. The last few words of a slice,
  // fewer than eight, are all noted.
  TIERS_AVX2 static std::size_t note_words(const char* text, const std::uint32_t* ends, std::size_t count,
                                           std::uint32_t* noted, std::size_t notes) {
    std::size_t k = 1;
    for (; k + 8 <= count; k += 8) {
      const lanes::vec first = lanes::of([&](std::size_t j) {
        std::uint32_t bytes;
        std::memcpy(&bytes, text + ends[k + j - 1] + 1, sizeof bytes);
        return bytes;
      });
      const lanes::vec stops = lanes::load(ends + k);
      const lanes::vec sizes = lanes::sub(lanes::sub(stops, lanes::load(ends + k - 1)), lanes::splat(1));
      const lanes::vec over_shortest = lanes::sub(sizes, lanes::splat(lookup::shortest_keyword));
      const lanes::vec sized = lanes::eq(
          lanes::min(over_shortest, lanes::splat(lookup::longest_keyword - lookup::shortest_keyword)), over_shortest);
      // The first four bytes, 0x20 set, cut to the word's size (a shift by
      // 32 or more gives 0), and the size.
      const lanes::vec cut = lanes::shift_left<3>(lanes::min(sizes, lanes::splat(4)));
      const lanes::vec kept = lanes::shift_right(lanes::splat(~std::uint32_t{0}), lanes::sub(lanes::splat(32), cut));
      const lanes::vec prefix = lanes::bit_and(lanes::bit_or(first, lanes::splat(0x20202020)), kept);
      const lanes::vec key = lanes::add(prefix, lanes::mul_low(sizes, lanes::splat(prefix_size_factor)));
      const lanes::vec h0 = lanes::mul_low(key, lanes::splat(prefix_maps[0].multiplier));
      const lanes::vec h1 = lanes::mul_low(key, lanes::splat(prefix_maps[1].multiplier));
      lanes::vec passes = lanes::bit_and(lanes::bit_and(in_map(prefix_maps[0], h0, prefix_maps[0].shift),
                                                        in_map(prefix_maps[1], h1, prefix_maps[1].shift)),
                                         in_map(prefix_maps[2], h0, prefix_maps[2].shift));
      passes = lanes::bit_and(lanes::shift_left<31>(passes), sized);
      const unsigned maybe = lanes::top_bits(passes);
      lanes::store(noted + notes, notes_of(stops, sizes, maybe));
      notes += static_cast<std::size_t>(std::popcount(maybe));
    }
    for (; k < count; ++k) {
      std::uint32_t size = ends[k] - ends[k - 1] - 1;
      noted[notes++] = core::note_of(ends[k], size);
    }
    return notes;
  }
  TIERS_AVX2 static lookup::probe probe_note(const char* text, core::note n) { return probe_of_note(text, n); }
  static constexpr bool notes_are_mostly_keywords = false;
  // 32 bytes a move (the compiler's own copies here take 16).
  TIERS_AVX2 static void copy32(char* to, const char* from) { copy(to, from); }
  TIERS_AVX2 static void copy64(char* to, const char* from) {
    copy32(to, from);
    copy32(to + 32, from + 32);
  }
};

// The sieve of AVX-512: a word's first eight bytes, hashed as the lookup
// hashes them (cut to its size, 0x20 set), lead to one of 1,024 slots in
// each of two maps of 1,024 bits, which tell which slots a keyword leads to;
// a word passes if both say so. Slots may be shared (it only sieves: of
// the words of prose of a keyword's size that are no keyword, one map lets
// about a ninth through, two about one in seventy). The slots are two
// fields of one 64-bit sum of the halves' products by 32-bit multipliers,
// which AVX-512 F multiplies: bits 22 to 31 and bits 38 to 47, both above
// the bits that only a few of the bytes reach.
inline constexpr std::uint32_t sieve_low = golden_multiplier, sieve_high = murmur_multiplier;
// The slots of each map, and the bytes of text from the first word's start
// whose words the sieve cuts out (two vectors).
inline constexpr std::size_t sieve_slots = 1024;
inline constexpr std::uint32_t sieve_window = 128;

constexpr std::uint64_t sieve_hash(std::uint64_t hashed) {
  return (hashed & 0xFFFFFFFF) * sieve_low + (hashed >> 32) * sieve_high;
}

struct sieve_map {
  int shift;  // of the slot's field in the hash
  alignas(64) std::array<std::uint64_t, sieve_slots / 64> used{};
};

constexpr sieve_map make_sieve(int shift) {
  sieve_map map{shift};
  for (const keyword_entry& e : keyword_entries) {
    std::size_t slot = (sieve_hash(lookup::hashed_bytes(e.keyword)) >> shift) & (sieve_slots - 1);
    map.used[slot / 64] |= std::uint64_t{1} << (slot % 64);
  }
  return map;
}

inline constexpr std::array<sieve_map, 2> sieves = {make_sieve(22), make_sieve(38)};

// Byte patterns for the vector permutes below.
struct byte_patterns {
  alignas(64) std::array<std::uint8_t, 64> word_start{};   // byte 0 of dword i / 8 (eight starts)
  alignas(64) std::array<std::uint8_t, 64> word_size{};    // byte 0 of dword 8 + i / 8 (eight sizes)
  alignas(64) std::array<std::uint8_t, 64> byte_in_word{};  // i % 8
  alignas(64) std::array<std::uint8_t, 64> echo{};          // delimiter_echo
};

inline constexpr byte_patterns patterns = [] {
  byte_patterns p;
  for (std::size_t i = 0; i < 64; ++i) {
    p.word_start[i] = static_cast<std::uint8_t>(4 * (i / 8));
    p.word_size[i] = static_cast<std::uint8_t>(32 + 4 * (i / 8));
    p.byte_in_word[i] = static_cast<std::uint8_t>(i % 8);
    p.echo[i] = delimiter_echo[i];
  }
  return p;
}();

// The filter's operations on AVX-512's primitives.
struct avx512_filter : tiers::avx512 {
  TIERS_AVX512 static vec pattern(const std::array<std::uint8_t, 64>& p) { return load(p.data()); }
  using tiers::avx512::store;
  // One permute looks each byte's low six bits up.
  TIERS_AVX512 static mask delimiters(vec v) {
    return eq(permute(v, load(patterns.echo.data())), v);
  }

  // Bit 8j set where word j's hash (sieve_hash) leads to a slot of the map:
  // the map's word from the slot's top four bits, its bit from the low six.
  TIERS_AVX512 static std::uint64_t passes(const sieve_map& map, vec h) {
    vec map_word = permute2_64(load(map.used.data()), shift_right64(h, map.shift + 6), load(map.used.data() + 8));
    return bit_gather(map_word, shift_right64(h, map.shift));
  }

  // Pass 2 eight words at a time: the sieve marks the words that may be
  // keywords, behind the `notes` already noted, and only those are looked
  // up, by pass 3 (about one in twenty of them is no keyword), so that no
  // branch depends on how many of eight words the sieve lets through. Each
  // word's first eight bytes are cut out of the 128 bytes from the first
  // word's start; a word that reaches beyond them is looked up whatever the
  // sieve says. The marked words' notes are put in order by the table of
  // set lanes, as on AVX2, not by a compress (vpcompressd), whose latency
  // the next round's store would wait for.
  TIERS_AVX512 static std::size_t note_words(const char* text, const std::uint32_t* ends, std::size_t count,
                                             std::uint32_t* noted, std::size_t notes) {
    using wide_lanes = tiers::avx512_lanes32;
    const vec fold = splat(0x20);
    const vec byte_in_word = pattern(patterns.byte_in_word);
    for (std::size_t k = 1; k < count; k += 8) {
      const lanes::vec stops = lanes::load(ends + k);
      const lanes::vec starts = lanes::add(lanes::load(ends + k - 1), lanes::splat(1));
      const lanes::vec sizes = lanes::sub(stops, starts);
      std::uint32_t window = ends[k - 1] + 1;
      const lanes::vec from_window = lanes::sub(starts, lanes::splat(window));
      const lanes::vec cut = lanes::min(sizes, lanes::splat(8));
      unsigned sized = wide_lanes::at_most(lanes::sub(sizes, lanes::splat(lookup::shortest_keyword)),
                                           lanes::splat(lookup::longest_keyword - lookup::shortest_keyword));
      unsigned beyond = wide_lanes::above(lanes::add(from_window, cut), lanes::splat(sieve_window));
      unsigned words = count - k >= 8 ? 0xFF : (1u << (count - k)) - 1;

      const vec both_halves = wide_lanes::join(from_window, cut);
      const vec index = add(permute(pattern(patterns.word_start), both_halves), byte_in_word);
      const mask inside = below(byte_in_word, permute(pattern(patterns.word_size), both_halves));
      const vec hashed =
          permute2_where(inside, bit_or(load(text + window), fold), index, bit_or(load(text + window + 64), fold));
      const vec h = add64(mul_low32(hashed, sieve_low), mul_low32(shift_right64(hashed, 32), sieve_high));
      std::uint64_t used = passes(sieves[0], h) & passes(sieves[1], h);
      auto sieved = static_cast<unsigned>(extract(used, 0x0101010101010101));

      unsigned maybe = (sieved | beyond) & sized & words;
      lanes::store(noted + notes, notes_of(stops, sizes, maybe));
      notes += static_cast<std::size_t>(std::popcount(maybe));
    }
    return notes;
  }
  TIERS_AVX512 static lookup::probe probe_note(const char* text, core::note n) {
    return probe_of_note(text, n);
  }
  static constexpr bool notes_are_mostly_keywords = true;
  TIERS_AVX512 static void copy64(char* to, const char* from) { copy(to, from); }
};

TRANSLATOR_KERNELS(sse2, TIERS_SSE2, sse2_filter)
TRANSLATOR_KERNELS(avx2, TIERS_AVX2, avx2_filter)
TRANSLATOR_KERNELS(avx512, TIERS_AVX512, avx512_filter)

#pragma GCC diagnostic pop

#elif defined(TRANSLATOR_NEON)

// The size of the keyword in each slot of the lookup's table (0 where
// there is none).
inline constexpr std::array<std::uint8_t, lookup::slot_count> slot_sizes = [] {
  std::array<std::uint8_t, lookup::slot_count> sizes{};
  for (std::size_t s = 0; s < lookup::slot_count; ++s) sizes[s] = core::keyword_sizes[lookup::table.keyword_index[s]];
  return sizes;
}();


// --- NEON -------------------------------------------------------------------

// The hashed bytes of the keyword in each slot of the lookup's table: a
// word whose first eight bytes lead to a slot may be its keyword only if
// they hash to these. All ones where there is none, which only a word of
// eight bytes or more hashes to, whose size is no empty slot's (0).
inline constexpr std::array<std::uint64_t, lookup::slot_count> slot_prefixes = [] {
  std::array<std::uint64_t, lookup::slot_count> prefixes{};
  for (std::size_t s = 0; s < lookup::slot_count; ++s) {
    std::size_t k = lookup::table.keyword_index[s];
    prefixes[s] = k == lookup::no_keyword ? ~std::uint64_t{0} : lookup::hashed_bytes(keyword_entries[k].keyword);
  }
  return prefixes;
}();

// The filter's operations on NEON's primitives.
struct neon_filter : tiers::neon {
  static lookup::probe probe(const char* word, std::size_t size) { return lookup::find_masked(word, size); }
  static void copy64(char* to, const char* from) { std::memcpy(to, from, 64); }
  static void copy32(char* to, const char* from) { std::memcpy(to, from, 32); }

  // The nibble tables of delimiters.h: a delimiter where the entries of its
  // two halves share a bit.
  static mask delimiters(vec v) { return delimiters_by_nibbles<tiers::neon>(v); }

  // Pass 2 in two loops, as on AVX2: a sieve notes the words whose first
  // eight bytes, hashed as the lookup hashes them, lead to a slot that
  // holds a keyword of their size and are its first eight so hashed (about
  // every word that is a keyword, and few others); then only those are
  // looked up. The k-th hit is written once the k-th note has been read, so
  // that the notes may stand where the hits go.
  static std::size_t look_up_words(const char* text, const std::uint32_t* ends, std::size_t count, std::uint32_t* hits,
                                   std::size_t found) {
    std::uint32_t* const noted = hits + found;
    std::size_t notes = 0;
    std::uint32_t start = ends[0] + 1;
    for (std::size_t k = 1; k < count; ++k) {
      std::uint32_t stop = ends[k], size = stop - start;
      std::uint64_t hashed = (bits::load_le64(text + start) | lookup::fold_all) &
                             lookup::table.low_bytes[size < lookup::padding ? size : lookup::padding];
      std::size_t slot = lookup::slot_of(hashed, lookup::table.multiplier);
      noted[notes] = static_cast<std::uint32_t>(k);
      notes += (slot_sizes[slot] == size) & (slot_prefixes[slot] == hashed);
      start = stop + 1;
    }
    for (std::size_t i = 0; i < notes; ++i) {
      std::uint32_t j = noted[i];
      std::uint32_t start = ends[j - 1] + 1, stop = ends[j];
      lookup::probe p = probe(text + start, stop - start);
      hits[found] = core::hit::of(stop, p.keyword);
      found += p.matched;
    }
    return found;
  }
};

// The finish takes 64 bytes a round rather than a vector: with CR LF, the
// LFs of its four vectors come out in one mask (bits of four), and each
// eight bytes are spread by the order of their byte of it. A round reads up
// to 65 bytes past where it starts, so past size up to staging[size + 64],
// where translate_words has put 64 zeros and more readable bytes: the zeros
// come out as zeros, one a byte, which the returned size leaves out, and
// the byte behind them only tells whether the last zero, which is no "g",
// ends an "ing".
struct neon_ops : vector_ops<neon_filter> {
  static std::size_t finish(const char* staging, std::size_t size, char* out, bool crlf) {
    char* const first = out;
    std::size_t i = 0;
    for (; i < size; i += 64) {
      vec v[4];
      for (std::size_t j = 0; j < 4; ++j) v[j] = with_ing_rule<neon_filter>(staging + i + 16 * j);
      if (!crlf) {
        for (std::size_t j = 0; j < 4; ++j) store(out + 16 * j, v[j]);
        out += 64;
        continue;
      }
      std::uint64_t lfs = bits(eq(v[0], '\n'), eq(v[1], '\n'), eq(v[2], '\n'), eq(v[3], '\n'));
      for (std::size_t j = 0; j < 4; ++j) {
        out = store_crlf8<false>(v[j], static_cast<unsigned>(lfs >> (16 * j)) & 0xFF, out);
        out = store_crlf8<true>(v[j], static_cast<unsigned>(lfs >> (16 * j + 8)) & 0xFF, out);
      }
    }
    return static_cast<std::size_t>(out - first) - (i - size);
  }
};

TIERS_KERNEL core::progress translate_neon(const char* text, std::size_t size, std::size_t slice, bool first_may_match,
                                           bool crlf, const core::buffers& b, char*& out) {
  return core::translate_words<neon_ops>(text, size, slice, first_may_match, crlf, b, out);
}
TIERS_KERNEL std::uint64_t delimiter_mask_neon(const char* text) { return delimiter_mask64<neon_filter>(text); }

#endif  // TRANSLATOR_NEON

core::progress translate_scalar(const char* text, std::size_t size, std::size_t slice, bool first_may_match, bool crlf,
                                const core::buffers& b, char*& out) {
  return core::translate_words<core::scalar_ops>(text, size, slice, first_may_match, crlf, b, out);
}

std::uint64_t delimiter_mask_scalar(const char* text) {
  std::uint64_t mask = 0;
  for (unsigned i = 0; i < 64; ++i) mask |= std::uint64_t{delimiter_table[static_cast<unsigned char>(text[i])]} << i;
  return mask;
}

using tiers::of_tier;
using tiers::tier;

constexpr std::array kernels = {
#if defined(TIERS_X86)
    of_tier(tier::avx512, filter_kernel{translate_avx512, delimiter_mask_avx512}),
    of_tier(tier::avx2, filter_kernel{translate_avx2, delimiter_mask_avx2}),
    of_tier(tier::sse2, filter_kernel{translate_sse2, delimiter_mask_sse2}),
#elif defined(TRANSLATOR_NEON)
    of_tier(tier::neon, filter_kernel{translate_neon, delimiter_mask_neon}),
#endif
    of_tier(tier::scalar, filter_kernel{translate_scalar, delimiter_mask_scalar}),
};
static_assert(tiers::ends_with_scalar(kernels));

}  // namespace

TIERS_CORE_CHOICE(filter_kernel, kernels)

}  // namespace translator

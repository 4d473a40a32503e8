// The filter's inner loop, written once over the operations of an
// instruction-set tier (the scalar ones are here; the x86-64 vector ones are
// in kernels.cpp). It translates text in slices of a few KiB, each in
// four passes that stay in the first-level cache:
//
//   1. the ends of the words: the offset of every delimiter, in order;
//   2. the lookup of every word, without a branch on its result: only the
//      words that are keywords are noted (a "hit": where, and which one);
//      AVX2 and AVX-512 first sieve the words, eight at a time, so that
//      only those that may be keywords are looked up;
//   3. the copy: the text between two hits as one run, each hit's
//      translation in its place, into a staging buffer (AVX-512, whose
//      sieve lets few words but keywords through, looks each noted word
//      up here, as it stages);
//   4. the finish, from staging to the output: a "g" after "in" and before
//      a delimiter becomes an apostrophe, and with CR LF line ends each LF
//      is preceded by a CR.
//
// Pass 4 works on the translated text, which is the same as working on each
// word after its replacement: a final "ing" is followed by the word's
// delimiter, and no translation holds "ing" before a delimiter of its own
// (checked below). No slice ends inside a word: staging always ends just
// behind a delimiter, so its "ing" tests need nothing from the next slice.
//
// On the vector tiers nothing branches on the text but a long copy (a run
// of more than 64 bytes between two hits, taken 64 bytes at a time), on
// AVX-512 a chunk of 64 bytes with more than 48 delimiters and the lookup
// of a noted word, and on SSE2 a chunk of 16 bytes with more than one LF.
// The scalar finish, for processors without them and for DOS, simply tests
// each byte.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>
#include <type_traits>

#include "delimiters.h"
#include "filter.h"
#include "keyword_lookup.h"
#include "keyword_table.h"

namespace translator::core {

// Each translation in a 32-byte slot, copied with fixed-size moves whatever
// its length; the slot behind the last is never used.
using translation_slot = std::array<char, 32>;

inline constexpr std::array<translation_slot, keyword_count + 1> translation_slots = [] {
  std::array<translation_slot, keyword_count + 1> all{};
  for (std::size_t i = 0; i < keyword_count; ++i) std::copy(translations[i].begin(), translations[i].end(), all[i].begin());
  return all;
}();

inline constexpr std::array<std::uint8_t, keyword_count + 1> translation_sizes = [] {
  std::array<std::uint8_t, keyword_count + 1> sizes{};
  for (std::size_t i = 0; i < keyword_count; ++i) sizes[i] = static_cast<std::uint8_t>(translations[i].size());
  return sizes;
}();

inline constexpr std::array<std::uint8_t, keyword_count + 1> keyword_sizes = [] {
  std::array<std::uint8_t, keyword_count + 1> sizes{};
  for (std::size_t i = 0; i < keyword_count; ++i) sizes[i] = static_cast<std::uint8_t>(keyword_entries[i].keyword.size());
  return sizes;
}();

constexpr bool translations_fit() {
  for (std::string_view t : translations) {
    if (t.empty() || t.size() > sizeof(translation_slot)) return false;
    for (std::size_t i = 0; i + 3 < t.size(); ++i)
      if (t.substr(i, 3) == "ing" && delimiter_table[static_cast<unsigned char>(t[i + 3])]) return false;
    if (t.find('\n') != std::string_view::npos) return false;
  }
  return true;
}
static_assert(translations_fit(), "a translation too long, with a line feed, or with \"ing\" before its own delimiter");

// The most a byte of input can become: a keyword replaced by its
// translation, or a line feed by CR LF.
inline constexpr std::size_t growth = [] {
  std::size_t most = 2;
  for (std::size_t i = 0; i < keyword_count; ++i) {
    std::size_t k = keyword_entries[i].keyword.size();
    most = std::max(most, (translations[i].size() + k - 1) / k);
  }
  return most;
}();

inline constexpr std::size_t max_slice = 4096;     // bytes of text per round of the four passes
inline constexpr std::size_t text_padding = 128;   // readable bytes behind it (copies, vector loads)
inline constexpr std::size_t staging_guard = 16;   // zero bytes before staging
inline constexpr std::size_t staging_slack = 128;  // behind the staged bytes: fixed-size copies, zeros
inline constexpr std::size_t output_slack = 128;   // writable bytes behind what a finish produces

// The working memory of one slice size; each part grows with it.
struct buffers {
  std::uint32_t* ends;  // ends_needed(slice) entries
  std::uint32_t* hits;  // hits_needed(slice) entries
  char* staging;        // staging_needed(slice) bytes, the first staging_guard of them zero
};

// The end of a word that the "ing" rule still needs when the rest of it
// has been written.
inline constexpr std::size_t ing_rule_bytes = 3;

// A word still open when a slice starts is staged whole only when it is
// short (it may be a keyword); a longer one has its start written already.
inline constexpr std::size_t open_word_limit = 32;

// Room behind the entries a pass uses: find_word_ends writes a chunk's
// worth of offsets (up to 64) whatever its count, a sieve eight notes
// whatever how many it keeps.
inline constexpr std::size_t ends_overrun = 64;
inline constexpr std::size_t notes_overrun = 8;

constexpr std::size_t ends_needed(std::size_t slice) { return slice + ends_overrun; }
constexpr std::size_t hits_needed(std::size_t slice) { return slice + notes_overrun; }
constexpr std::size_t staging_needed(std::size_t slice) {
  return staging_guard + (slice + open_word_limit) * growth + staging_slack;
}

// A word's end in the text and eight bits about it, in the 32 bits that
// the passes' arrays and the vector sieves hold: for a hit (a keyword
// found) the keyword's index, for a note (a word that may be one) its size.
// Offsets stay below 2^24.
struct marked_end {
  static constexpr unsigned mark_bits = 8;
  static constexpr std::uint32_t mark_mask = (std::uint32_t{1} << mark_bits) - 1;
  std::uint32_t packed;

  static constexpr marked_end of(std::uint32_t end, std::uint32_t mark) { return {end << mark_bits | mark}; }
  constexpr std::uint32_t end() const { return packed >> mark_bits; }
  constexpr std::uint32_t mark() const { return packed & mark_mask; }
};

struct hit : marked_end {
  static constexpr std::uint32_t of(std::uint32_t end, std::uint32_t keyword) { return marked_end::of(end, keyword).packed; }
  constexpr std::uint32_t keyword() const { return mark(); }
};

struct note : marked_end {
  constexpr std::uint32_t size() const { return mark(); }
  // The hit of the keyword this note's word turned out to be.
  constexpr std::uint32_t hit_of(std::uint32_t keyword) const { return hit::of(end(), keyword); }
};

inline constexpr std::size_t largest_text = (std::size_t{1} << (32 - marked_end::mark_bits)) - text_padding;

// Where translate_words stopped: the unfinished word behind the last
// delimiter starts at `word` (0 if there is none); the text before
// `written` has been translated and written (written >= word only when that
// word is too long for any keyword).
struct progress {
  std::size_t word;
  std::size_t written;
};
static_assert(std::is_same_v<translation_kernel, progress (*)(const char*, std::size_t, std::size_t, bool, bool,
                                                              const buffers&, char*&)>);

// Pass 2 one word at a time, from the second word of a slice (ends[1]) to
// its last: each word's hit is written, the count moves on only for a
// keyword. Returns the count.
template <class ops>
inline std::size_t look_up_each(const char* text, const std::uint32_t* ends, std::size_t count, std::uint32_t* hits,
                                std::size_t found) {
  for (std::size_t k = 1; k < count; ++k) {
    std::uint32_t start = ends[k - 1] + 1, stop = ends[k];
    lookup::probe p = ops::probe(text + start, stop - start);
    hits[found] = hit::of(stop, p.keyword);
    found += p.matched;
  }
  return found;
}

// Whether a tier sieves its lookups: it notes the words that may be
// keywords (note_words), and only those are looked up (probe_note). A note
// is a word's end above its size, at most 16 (a word of more matches
// nothing, and its last 16 bytes, none of them zero, say so too): one load
// for each, and a match has the keyword's size, so that the run of text
// before it ends at the end less the size.
template <class ops>
concept sieves = requires(const char* text, const std::uint32_t* ends, std::uint32_t* noted) {
  { ops::note_words(text, ends, std::size_t{}, noted, std::size_t{}) } -> std::same_as<std::size_t>;
  { ops::probe_note(text, note{}) } -> std::same_as<lookup::probe>;
  { ops::notes_are_mostly_keywords } -> std::convertible_to<bool>;
};

inline constexpr std::uint32_t noted_size_limit = lookup::padding;

constexpr std::uint32_t note_of(std::uint32_t stop, std::uint32_t size) {
  return marked_end::of(stop, std::min(size, noted_size_limit)).packed;
}

// The noted words looked up one by one, without a branch on the result:
// the k-th hit is written once the k-th note has been read, never before,
// so that the notes may stand where the hits go. Returns the hits.
template <class ops>
inline std::size_t look_up_noted(const char* text, const std::uint32_t* noted, std::size_t notes, std::uint32_t* hits) {
  std::size_t found = 0;
  for (std::size_t i = 0; i < notes; ++i) {
    const note n{noted[i]};
    lookup::probe p = ops::probe_note(text, n);
    hits[found] = n.hit_of(p.keyword);
    found += p.matched;
  }
  return found;
}

// The text from `copied` up to a keyword at [start, end), then its
// translation, into staging at `staged`; returns where staging goes on.
template <class ops>
inline char* stage_hit(const char* text, std::uint32_t start, std::uint32_t end, std::size_t keyword,
                       std::uint32_t& copied, char* staged) {
  std::uint32_t run = start - copied;
  // A long run in more moves of 64 bytes, inline, not by a call to
  // memcpy: about one run in seven is that long.
  ops::copy64(staged, text + copied);
  for (std::uint32_t at = 64; at < run; at += 64) ops::copy64(staged + at, text + copied + at);
  staged += run;
  ops::copy32(staged, translation_slots[keyword].data());
  copied = end;
  return staged + translation_sizes[keyword];
}

// Pass 3 over the hits.
template <class ops>
inline char* stage_hits(const char* text, const std::uint32_t* hits, std::size_t count, std::uint32_t& copied,
                        char* staged) {
  for (std::size_t i = 0; i < count; ++i) {
    // A hit holds where its keyword ends, not where it starts: the next
    // run is copied from there, and its address then waits for no load
    // but the hit's own.
    const hit h{hits[i]};
    staged = stage_hit<ops>(text, h.end() - keyword_sizes[h.keyword()], h.end(), h.keyword(), copied, staged);
  }
  return staged;
}

// Passes 2 and 3 in one loop, for a sieve that lets few words but keywords
// through: each note looked up, and a keyword staged at once, behind a
// branch that is nearly always taken. Neither are the hits stored and
// loaded again, nor the keyword's size, which the note holds; and no copy
// waits for the lookup before it, as one would if staging moved on by the
// lookup's result instead of a branch.
template <class ops>
inline char* stage_noted(const char* text, const std::uint32_t* noted, std::size_t notes, std::uint32_t& copied,
                         char* staged) {
  for (std::size_t i = 0; i < notes; ++i) {
    const note n{noted[i]};
    lookup::probe p = ops::probe_note(text, n);
    if (p.matched) [[likely]]
      staged = stage_hit<ops>(text, n.end() - n.size(), n.end(), p.keyword, copied, staged);
  }
  return staged;
}

// Passes 2 and 3 over a slice's words (ends[0, count)): the lookups, and
// the staging of the text up to each keyword found and its translation.
// The first word of a slice starts at `word`, where the last one left off,
// and may be barred from matching. Returns where staging goes on.
template <class ops>
inline char* stage_slice(const char* text, std::uint32_t* all_ends, std::size_t ends, std::uint32_t* all_hits,
                         std::uint32_t word, bool first_barred, std::uint32_t& copied, char* staged) {
  if constexpr (sieves<ops>) {
    // The sieving tiers note the first word of a slice whatever it is.
    all_hits[0] = note_of(all_ends[0], all_ends[0] - word);
    std::size_t notes = ops::note_words(text, all_ends, ends, all_hits, first_barred ? 0 : 1);
    if constexpr (ops::notes_are_mostly_keywords) return stage_noted<ops>(text, all_hits, notes, copied, staged);
    std::size_t hits = look_up_noted<ops>(text, all_hits, notes, all_hits);
    return stage_hits<ops>(text, all_hits, hits, copied, staged);
  } else {
    lookup::probe p = ops::probe(text + word, all_ends[0] - word);
    all_hits[0] = hit::of(all_ends[0], p.keyword);
    std::size_t hits = p.matched & (first_barred ? 0 : 1);
    hits = ops::look_up_words(text, all_ends, ends, all_hits, hits);
    return stage_hits<ops>(text, all_hits, hits, copied, staged);
  }
}

// Translates every word of text[0, size) that a delimiter ends, writing the
// result at out (which moves on). The first word may match a keyword only
// if first_may_match (not when it continues a word too long for any
// keyword). text needs text_padding readable bytes behind it.
template <class ops>
inline progress translate_words(const char* text, std::size_t size, std::size_t slice, bool first_may_match,
                                bool crlf, const buffers& buffers, char*& written_to) {
  // Local copies: the bytes stored below could alias the caller's pointers
  // as far as the compiler knows, which would make it load them again after
  // every store.
  std::uint32_t* const all_ends = buffers.ends;
  std::uint32_t* const all_hits = buffers.hits;
  char* const staging = buffers.staging;
  char* out = written_to;
  std::uint32_t word = 0, copied = 0;
  bool first = true;
  for (std::size_t from = 0; from < size; from += slice) {
    if (from - word > open_word_limit) {
      // A long open word: all but its last three bytes (the "ing" rule's)
      // go out now, so that staging holds at most one slice.
      auto kept = static_cast<std::uint32_t>(from - ing_rule_bytes);
      std::memcpy(out, text + copied, kept - copied);
      out += kept - copied;
      copied = kept;
    }
    std::size_t to = std::min(size, from + slice);
    std::size_t ends = ops::find_word_ends(text, from, to, all_ends);
    if (ends == 0) continue;
    const bool first_barred = first && !first_may_match;
    first = false;
    char* staged = stage_slice<ops>(text, all_ends, ends, all_hits, word, first_barred, copied, staging);
    // The text behind the last keyword, up to the slice's last delimiter.
    word = all_ends[ends - 1] + 1;
    for (std::uint32_t at = 0; at < word - copied; at += 64) ops::copy64(staged + at, text + copied + at);
    staged += word - copied;
    copied = word;
    std::memset(staged, 0, 64);
    out += ops::finish(staging, static_cast<std::size_t>(staged - staging), out, crlf);  // pass 4
  }
  written_to = out;
  return {word, copied};
}

// The byte-by-byte operations: any processor, and the 16-bit build (no
// 64-bit bit counts, nothing allocated here).
struct scalar_ops {
  static std::size_t find_word_ends(const char* text, std::size_t from, std::size_t to, std::uint32_t* ends) {
    std::size_t count = 0;
    for (std::size_t i = from; i < to; ++i) {
      ends[count] = static_cast<std::uint32_t>(i);
      count += delimiter_table[static_cast<unsigned char>(text[i])];
    }
    return count;
  }

  static lookup::probe probe(const char* word, std::size_t size) { return lookup::find_masked(word, size); }
  static std::size_t look_up_words(const char* text, const std::uint32_t* ends, std::size_t count, std::uint32_t* hits,
                                   std::size_t found) {
    return look_up_each<scalar_ops>(text, ends, count, hits, found);
  }
  static void copy64(char* to, const char* from) { std::memcpy(to, from, 64); }
  static void copy32(char* to, const char* from) { std::memcpy(to, from, 32); }

  // staging[0, size) to out: the "ing" rule, and CR LF if asked; returns
  // the bytes written. staging[-2, -1] and staging[size] are readable.
  static std::size_t finish(const char* staging, std::size_t size, char* out, bool crlf) {
    char* const first = out;
    for (const char* p = staging; p < staging + size; ++p) {
      char c = *p;
      if (c == 'g' && p[-1] == 'n' && p[-2] == 'i' && is_delimiter_byte(p[1])) c = '\'';
      if (c == '\n' && crlf) *out++ = '\r';
      *out++ = c;
    }
    return static_cast<std::size_t>(out - first);
  }
};

}  // namespace translator::core

// The scan of a block, written once for every tier over the tier's
// operations (`ops`): the bytes are classified 64 at a time into a mask of
// letters and one of word bytes; each word then costs two bit scans, its
// first letter and the byte that ends it, and a stretch without letters
// costs nothing more. A tier whose classification is cheap (a vector tier)
// also passes over a chunk at once when no run of word bytes in it is long
// enough to be reported (most of a binary file). A word that lies within
// one block is written straight from the block; one that straddles blocks
// is held, and only while it can still be reported (at most 254 bytes).
//
// The ops: masks(p, left), the masks of the 64 bytes at p, or of the left
// (< 64) bytes there, the rest neither letters nor spaces; copy(out, word,
// readable_end), a word to out, and copy_short, the same for a word mostly
// of at most 64 bytes; skips_chunks. A vector tier takes a whole chunk's
// words at once, from masks, and has count (of set bits) and copy_before
// (a word's bytes before a chunk); its lines are written by lines(), a
// compress of the chunk (writes_lines), or noted and written in a pass now
// and then (notes_lines), or written a word at a time. Only kernels.cpp
// includes this.
#pragma once

#include <array>
#include <bit>
#include <cstring>
#include <string_view>

#include "bits.h"
#include "scanner.h"

namespace scanner::rules {

// Where the letters and the word bytes (letters, and spaces unless
// nospaces) are among 64 bytes: bit i for byte i.
struct chunk_masks {
  std::uint64_t letters = 0, word_bytes = 0;
};

// What push may write past the words it reports: the vector tiers copy a
// word in whole vectors.
inline constexpr std::size_t copy_slack = 64;

inline bool is_letter(char c) {
  auto folded = static_cast<unsigned char>(c | 0x20);
  return folded >= 'a' && folded <= 'z';
}

// memcpy of an empty view may be handed a null pointer, which it must not be.
inline char* put(char* out, std::string_view text) {
  if (!text.empty()) std::memcpy(out, text.data(), text.size());
  return out + text.size();
}

// Byte by byte: what targets without vector instructions run.
struct scalar_ops {
  static constexpr bool skips_chunks = false;

  static chunk_masks masks(const char* p, std::size_t left) {
    chunk_masks m;
    std::size_t n = left < 64 ? left : 64;
    for (std::size_t i = 0; i < n; ++i) {
      m.letters |= std::uint64_t{is_letter(p[i])} << i;
      m.word_bytes |= std::uint64_t{is_letter(p[i]) || p[i] == ' '} << i;
    }
    return m;
  }
  static char* copy(char* out, std::string_view word, const char*) { return put(out, word); }
  static char* copy_short(char* out, std::string_view word, const char*) { return put(out, word); }
};

// Whether ops writes a whole chunk's lines at once (ops::lines).
template <class ops>
constexpr bool writes_lines = requires { requires ops::writes_lines; };

// Bits from `from` (0 to 64) up.
inline std::uint64_t bits_from(unsigned from) { return from >= 64 ? 0 : ~std::uint64_t{0} << from; }

inline bool qualifies(const scan_state& s, std::size_t length) {
  return length >= s.wordlen && length <= longest_word && (!s.exact || length == s.wordlen);
}

// Where a run of at least wordlen bytes of `in_words` starts, within the
// 64 bytes (none past a wordlen of 64, and every byte of a word for 0).
inline std::uint64_t long_enough(const scan_state::run_rule& rule, std::uint64_t in_words) {
  if (rule.none) return 0;
  std::uint64_t runs = in_words;
  for (std::size_t i = 0; i < rule.count; ++i) runs &= runs >> rule.shifts[i];
  return runs;
}

// Room for the report of a block of size bytes: every word of the block
// with its line end (a word of one letter and the byte that ends it give
// three bytes with CR LF), the held word, the heading, and what a copy may
// write past its word.
inline std::size_t room_for(const scan_state& s, std::size_t size) {
  return size + (s.crlf ? size / 2 + 1 : 0) + longest_word + s.heading.size() + 4 + copy_slack;
}

inline char* end_line(bool crlf, char* out) {
  if (crlf) *out++ = '\r';
  *out++ = '\n';
  return out;
}

// A chunk's lines a word at a time: `words` has the first byte of each,
// `behind` the byte behind each, where its line ends.
template <class ops>
char* word_lines(char* out, const char* chunk, std::uint64_t words, std::uint64_t behind, bool crlf,
                 const char* readable_end) {
  for (; words != 0; words &= words - 1, behind &= behind - 1) {
    unsigned first = bits::lowest_set_bit(words), stop = bits::lowest_set_bit(behind);
    out = end_line(crlf, ops::copy_short(out, {chunk + first, stop - first}, readable_end));
  }
  return out;
}

// One reported word, made of what was held and what follows in the block.
template <class ops>
char* report(scan_state& s, char* out, std::string_view held, std::string_view rest, const char* readable_end) {
  if (++s.words_found == 1 && !s.quiet) out = put(out, s.heading);
  return end_line(s.crlf, ops::copy(put(out, held), rest, readable_end));
}

inline void hold(scan_state& s, std::string_view part) {
  if (s.current_size < longest_word) {
    std::size_t room = longest_word - s.current_size;
    std::memcpy(s.current_word.data() + s.current_size, part.data(), part.size() < room ? part.size() : room);
  }
  s.current_size += part.size();
  s.in_word = true;
}

// The bytes of a chunk's words, from its masks: `open_before` when the byte
// before the chunk is in a word, `valid` the chunk's bytes. They are the
// word bytes but the spaces that lead a run of them, before its first
// letter. A lead starts at a space behind a byte that is no word byte (or
// outside a word, at the chunk's first byte); adding its first bit carries
// through the spaces that follow it and clears them all. `ends` has the
// last byte of each word that ends in the chunk.
struct chunk_words {
  std::uint64_t in_words, starts, ends;
};

inline chunk_words words_of(chunk_masks m, std::uint64_t open_before, std::uint64_t valid) {
  const std::uint64_t spaces = m.word_bytes & ~m.letters;
  const std::uint64_t leads = spaces & ~((m.word_bytes << 1) | open_before);
  const std::uint64_t in_words = m.word_bytes & ~(spaces & ~(spaces + leads));
  return {in_words, in_words & ~((in_words << 1) | open_before), in_words & ~(in_words >> 1) & (valid >> 1)};
}

// The scan of a block, in steps (the lambdas below), over locals that
// every chunk reads: a store to the output could, as far as the compiler
// knows, change the state, which it would then read again after every
// word.
template <class ops>
std::string_view push(scan_state& s, std::span<const char> bytes) {
  std::size_t needed = room_for(s, bytes.size());
  if (s.produced.size() < needed) s.produced.resize(needed);
  char* const first = s.produced.data();
  char* out = first;
  const char* const end = bytes.data() + bytes.size();
  s.bytes_read += bytes.size();

  // The word being read starts at `start`, behind the held bytes if it
  // began in an earlier block (`held`).
  bool held = s.in_word;
  const char* start = s.in_word ? bytes.data() : nullptr;
  const scan_state::run_rule runs = s.runs;
  const bool nospaces = s.nospaces, quiet = s.quiet, crlf = s.crlf;
  const std::string_view heading = s.heading;
  // Exactly wordlen: a word reported has its last byte wordlen - 1 bytes on
  // from its first (no word within a chunk is longer than 64).
  const bool exact = s.exact, exact_fits = s.wordlen > 0 && s.wordlen <= 64;
  const unsigned exact_shift = exact_fits ? s.wordlen - 1u : 0;
  std::uint64_t found = s.words_found;
  auto end_word = [&](const char* stop) {
    std::string_view rest(start, static_cast<std::size_t>(stop - start));
    std::size_t size = (held ? s.current_size : 0) + rest.size();
    // A word that qualifies is no longer than what is held of it.
    if (qualifies(s, size)) {
      s.words_found = found;
      out = report<ops>(s, out, held ? std::string_view(s.current_word.data(), s.current_size) : "", rest, end);
      found = s.words_found;
    }
    held = false;
    s.current_size = 0;
    start = nullptr;
  };

  // A tier without a compress may note the lines of whole chunks, the
  // first byte and the end of each, and write them in one pass now and
  // then: so the end of a chunk's words is no branch to guess, only the end
  // of the pass.
  constexpr bool notes_lines = requires { requires ops::notes_lines; };
  constexpr std::size_t most_notes = 480;
  std::array<const char*, notes_lines ? most_notes + 64 : 0> firsts, stops;  // room for a chunk's more
  std::size_t noted = 0;
  auto write_noted = [&]() TIERS_RULE_LAMBDA {
    if constexpr (notes_lines) {
      for (std::size_t i = 0; i < noted; ++i)
        out = end_line(crlf, ops::copy_short(out, {firsts[i], static_cast<std::size_t>(stops[i] - firsts[i])}, end));
      noted = 0;
    }
  };

  // The word open before a whole chunk, which ends in it: what lies before
  // the chunk is written (or, noting lines, its start kept in `opened`).
  // Returns 1 if it is reported, for its bytes in the chunk and the one
  // behind them.
  auto end_open_word = [&](const char* chunk, std::uint64_t in_words, const char*& opened) TIERS_RULE_LAMBDA {
    std::uint64_t reported = 0;
    if constexpr (ops::skips_chunks) {
      const std::size_t size =
          (held ? s.current_size : 0) + static_cast<std::size_t>(chunk - start) + bits::lowest_set_bit(~in_words);
      if (qualifies(s, size)) {
        if (found++ == 0 && !quiet) out = put(out, heading);
        if (held) out = put(out, {s.current_word.data(), s.current_size});  // nothing noted yet
        if constexpr (notes_lines)
          opened = start;
        else
          out = ops::copy_before(out, {start, static_cast<std::size_t>(chunk - start)});
        reported = 1;
      }
      held = false;
      s.current_size = 0;
    }
    return reported;
  };

  // The word opened before, noted whether or not it is reported, and kept
  // if it is; then the words that start here, four whatever their count (a
  // note past the count is written over).
  auto note_lines = [&](const char* chunk, const char* opened, std::uint64_t reported, std::uint64_t within,
                        std::uint64_t behind) TIERS_RULE_LAMBDA {
    if constexpr (notes_lines) {
      firsts[noted] = opened;
      stops[noted] = chunk + std::countr_zero(behind);
      noted += reported;
      behind &= behind - reported;
      const std::size_t count = ops::count(within);
      const auto note_next = [&](std::size_t i) TIERS_RULE_LAMBDA {
        firsts[noted + i] = chunk + std::countr_zero(within);
        stops[noted + i] = chunk + std::countr_zero(behind);
        within &= within - 1;
        behind &= behind - 1;
      };
      for (std::size_t i = 0; i < 4; ++i) note_next(i);
      for (std::size_t i = 4; i < count; ++i) note_next(i);
      noted += count;
      if (noted > most_notes) write_noted();
    }
  };

  // A whole chunk's lines at once. The word open before the chunk ends in
  // it unless the chunk is all its bytes.
  auto whole_chunk = [&](const char* chunk, chunk_words w, std::uint64_t lengthy) TIERS_RULE_LAMBDA {
    if constexpr (ops::skips_chunks) {
      std::uint64_t reported = 0;
      const char* opened = nullptr;
      if (start != nullptr) {
        if (~w.in_words == 0) return;  // it goes on past this chunk
        reported = end_open_word(chunk, w.in_words, opened);
      }
      // The last word goes on past the chunk if its last byte is in it: it
      // is no word of this chunk's lines.
      const std::uint64_t goes_on = 0 - (w.in_words >> 63);
      const unsigned open = bits::highest_set_bit(w.starts | 1);
      start = goes_on != 0 ? chunk + open : nullptr;
      std::uint64_t within = w.starts & ~(goes_on & std::uint64_t{1} << open) & lengthy;
      if (exact) within &= exact_fits ? w.ends >> exact_shift : 0;
      if (found == 0 && within != 0 && !quiet) out = put(out, heading);
      found += ops::count(within);
      // Adding a reported word's first bit carries through its bytes,
      // clearing them, to the byte behind it, which it sets.
      const std::uint64_t carried = w.in_words + (reported | within);
      if constexpr (writes_lines<ops>)
        out = ops::lines(out, chunk, w.in_words ^ carried, carried & ~w.in_words, crlf);
      else if constexpr (!notes_lines)
        out = word_lines<ops>(out, chunk, reported | within, carried & ~w.in_words, crlf, end);
      else
        note_lines(chunk, opened, reported, within, carried & ~w.in_words);
    }
  };

  // A chunk a word at a time (the scalar tier's, and a last, short one).
  auto words_one_by_one = [&](const char* chunk, chunk_words w, std::uint64_t last) TIERS_RULE_LAMBDA {
    if (start != nullptr) {
      if ((w.in_words & 1) == 0) {
        end_word(chunk);  // it ended with the last chunk
      } else if (w.ends != 0) {
        end_word(chunk + bits::lowest_set_bit(w.ends) + 1);
        w.ends &= w.ends - 1;
      } else {
        return;  // it goes on past this chunk
      }
    }
    // The words that start here: the last goes on past the chunk if its
    // last byte is in it; the others end here, and are reported if their
    // length qualifies, which the masks tell for all of them at once.
    if ((w.in_words & last) != 0) {
      unsigned open = bits::highest_set_bit(w.starts);
      start = chunk + open;
      w.starts &= ~(std::uint64_t{1} << open);
    }
    std::uint64_t reported = w.starts & long_enough(runs, w.in_words);
    if (exact) reported &= exact_fits ? w.ends >> exact_shift : 0;
    while (reported != 0) {
      unsigned first_byte = bits::lowest_set_bit(reported);
      unsigned stop = bits::lowest_set_bit(w.ends & bits_from(first_byte)) + 1;
      if (++found == 1 && !quiet) out = put(out, heading);
      out = end_line(crlf, ops::copy_short(out, {chunk + first_byte, stop - first_byte}, end));
      reported &= reported - 1;
    }
  };

  for (const char* chunk = bytes.data(); chunk < end; chunk += 64) {
    auto left = static_cast<std::size_t>(end - chunk);
    chunk_masks m = ops::masks(chunk, left);
    if (nospaces) m.word_bytes = m.letters;
    const std::uint64_t last = left >= 64 ? std::uint64_t{1} << 63 : std::uint64_t{1} << (left - 1);
    // Where a run of word bytes long enough starts. From a letter on, a
    // run of word bytes is a run of bytes in a word: so a word's first
    // byte is among them if the word is long enough.
    [[maybe_unused]] const std::uint64_t lengthy = ops::skips_chunks ? long_enough(runs, m.word_bytes) : 0;
    if constexpr (ops::skips_chunks) {
      // With no word open before it: the chunk holds no word to report
      // unless a run is long enough or goes on past the chunk.
      if (start == nullptr && (m.word_bytes & last) == 0 && lengthy == 0) continue;
    }
    const chunk_words w = words_of(m, start != nullptr ? 1 : 0, last | (last - 1));
    if constexpr (ops::skips_chunks) {
      if (left >= 64) [[likely]] {
        whole_chunk(chunk, w, lengthy);
        continue;
      }
      write_noted();  // before the lines of a last, short chunk
    }
    words_one_by_one(chunk, w, last);
  }
  write_noted();
  s.words_found = found;
  s.in_word = start != nullptr;
  if (s.in_word) hold(s, {start, static_cast<std::size_t>(end - start)});  // current_size is 0 unless held
  return {first, static_cast<std::size_t>(out - first)};
}

}  // namespace scanner::rules

// abctally's work: counting the letters A to Z (case folded) in a text,
// ranking them, and the chart and progress indicator that show them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "cpu_tiers.h"

namespace tally {

inline constexpr std::size_t letter_count = 26;
// The text is read in chunks of this many characters (after text mode has
// dropped carriage returns); the indicator takes one step per chunk.
inline constexpr std::uint64_t chunk = 1000;

using letter_table = std::array<char, letter_count>;
using count_table = std::array<std::uint64_t, letter_count>;

// The tally is built for every tier (cpu::built_tiers): on x86-64 each
// vector tier counts whole vectors and leaves the last few bytes of a block
// to the scalar count; elsewhere (DOS) there is only the scalar count. The
// AVX-512 tier also needs GFNI and BITALG; a processor without them runs
// AVX2. SSE2 is built and tested, but never chosen: the scalar count is
// faster.
using cpu::built_tiers;

// Built into this program and supported by this processor.
bool tier_available(cpu::tier t);
// The fastest available tier (in a bench-only build, the tier it is fixed to).
cpu::tier fastest_tier();

// Text mode's two bytes: a carriage return is read but is no character of
// the text, and the first Ctrl-Z ends it.
inline constexpr char carriage_return = 0x0D;
inline constexpr char end_of_text = 0x1A;

// Counts the letters of a text pushed in blocks, whatever their size.
class letter_tally {
 public:
  // A tier that is not available falls back to the fastest one.
  explicit letter_tally(cpu::tier t = fastest_tier());

  // Text as text mode delivers it: every byte is a character.
  void add(std::span<const char> text);
  // The bytes of a file as stored, taken as text mode would deliver them,
  // without the copy: carriage returns are no characters, and the first
  // Ctrl-Z ends the text, so that nothing from it on is counted, in this
  // block or any later one. True once the text has ended: the rest of the
  // file need not be read.
  bool add_text(std::span<const char> raw);

  // counts[i] for the letter 'A' + i.
  count_table counts() const;
  std::uint64_t characters() const { return characters_; }
  cpu::tier tier() const { return tier_; }

  // Counts whole vectors of text into totals; returns how many bytes it counted.
  using vector_count = std::size_t (*)(const unsigned char* text, std::size_t size, count_table& totals);
  // The same for add_text, on the text it has cut at its Ctrl-Z: it also
  // adds the carriage returns among the bytes it counted to returns.
  using vector_text_count = std::size_t (*)(const unsigned char* text, std::size_t size, count_table& totals,
                                            std::uint64_t& returns);

 private:
  std::uint64_t add_bytes(const unsigned char* p, std::size_t size);
  void fold();

  cpu::tier tier_;
  vector_count vector_count_;
  vector_text_count vector_text_count_;

  // Two tables of 32-bit counts per byte value, so that neighbouring bytes
  // seldom wait on the same counter (more tables measured slower here);
  // folded into the totals before they can overflow.
  std::array<std::array<std::uint32_t, 256>, 2> by_byte_{};
  std::uint64_t unfolded_ = 0;
  count_table totals_{};
  std::uint64_t characters_ = 0;
  bool ended_ = false;
};

// How many chunks a text of n characters takes: n / 1000 + 1, the last one
// short (empty when n is a multiple of 1000).
constexpr std::uint64_t passes_for(std::uint64_t characters) { return characters / chunk + 1; }

// The indicator's character after the given pass (1 for the first): it turns
// "|", "/", "-", "\" and round again.
constexpr char spin_char(std::uint64_t pass) { return "|/-\\"[(pass + 3) % 4]; }

// A to Z.
constexpr letter_table alphabet() {
  letter_table letters{};
  for (std::size_t i = 0; i < letter_count; ++i) letters[i] = static_cast<char>('A' + i);
  return letters;
}

// Orders letters and counts by descending count, moving each letter with its
// count: an exchange sort that starts again from the top after every
// exchange, so that equal counts keep their alphabetical order.
void rank_letters(letter_table& letters, count_table& counts);

// "%c = %-7lu                      %c = %-7lu\n": two ranked letters.
std::string chart_row(char left_letter, std::uint64_t left_count, char right_letter, std::uint64_t right_count);

// The heading, the 13 rows (ranks 1 to 13 on the left, 14 to 26 on the
// right) and the closing line.
std::string chart(std::string_view file_name, const letter_table& letters, const count_table& counts);

// The usage screen: the title with the program's path, then eight lines of
// 55 characters.
std::string usage_screen(std::string_view program_path);

}  // namespace tally

// The wordsift scanner as a push core: blocks of any bytes in, the report
// out. A word is a run of letters and, unless nospaces is set, spaces; it
// starts with a letter and ends at the first byte that is neither (or at a
// space with nospaces, or at the end of the file). It is reported, on a
// line of its own and trailing spaces and all, when its length L satisfies
// wordlen <= L <= 254 (wordlen read as unsigned 16-bit) and, with exact,
// L == wordlen. Output does not depend on where the input is split.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cpu_tiers.h"
#include "scan_settings.h"

namespace scanner {

inline constexpr std::size_t longest_word = 254;
inline constexpr std::uint64_t most_chars_counted = 65535;

// The scanner is built for every tier (cpu::built_tiers): on x86-64 the
// bytes are classified 16, 32 or 64 at a time; elsewhere (DOS) one at a time.
using cpu::built_tiers;

// Built into this program and supported by this processor.
bool tier_available(cpu::tier t);
// The fastest available tier (in a bench-only build, the tier it is fixed to).
cpu::tier fastest_tier();

// How the report's lines end: with LF, or already with CR LF, the text-mode
// form, so that a program writes the report as it is rather than passing it
// through a second expansion.
enum class line_ends : std::uint8_t { lf, crlf };

// Where the letters and the word bytes (letters, and spaces unless nospaces)
// are among 64 bytes: bit i for byte i.
struct chunk_masks {
  std::uint64_t letters = 0, word_bytes = 0;
};

class word_scanner {
 public:
  // A tier that is not available falls back to the fastest one.
  explicit word_scanner(const scan_settings& settings, cpu::tier t = fastest_tier(), line_ends ends = line_ends::lf);

  // Scans a block. Returns the report lines it produced (the heading before
  // the first word included, unless quiet), valid until the next call.
  std::string_view push(std::span<const char> bytes);

  // The end of the file: the word running up to it, if it qualifies.
  std::string_view finish();

  std::uint64_t words_found() const { return words_found_; }
  std::uint64_t bytes_read() const { return bytes_read_; }
  // What the summary shows: the count stops at 65535, "more than" tells of the rest.
  std::uint64_t chars_parsed() const { return bytes_read_ < most_chars_counted ? bytes_read_ : most_chars_counted; }
  bool more_than() const { return bytes_read_ > most_chars_counted; }
  cpu::tier tier() const { return tier_; }

 private:
  friend struct tier_kernels;
  using push_kernel = std::string_view (*)(word_scanner& scanner, std::span<const char> bytes);

  template <class ops>
  std::string_view push_with(std::span<const char> bytes);
  bool qualifies(std::size_t length) const;
  bool may_hold_a_word(std::uint64_t word_bytes, std::uint64_t last) const;
  std::size_t room_for(std::size_t size) const;
  template <class ops>
  char* report(char* out, std::string_view held, std::string_view rest, const char* readable_end);
  void hold(std::string_view part);

  cpu::tier tier_;
  push_kernel push_;
  std::uint16_t wordlen_;
  bool quiet_, exact_, nospaces_, crlf_;
  std::string_view heading_;
  // Shifts that leave a bit set where a run of at least wordlen word bytes
  // starts (wordlen up to 64; past it, no run within a chunk is long enough).
  std::array<std::uint8_t, 7> run_shifts_{};
  std::uint8_t run_shift_count_ = 0;
  bool no_run_long_enough_ = false;
  std::uint64_t words_found_ = 0;
  std::uint64_t bytes_read_ = 0;

  // The word that runs on past the end of the last block: its length so
  // far, and its bytes as long as it may still be reported.
  bool in_word_ = false;
  std::size_t current_size_ = 0;
  std::array<char, longest_word> current_word_{};

  std::vector<char> produced_;
};

// The lines before the scan: the opening line, the examining line and
// "Beginning search...".
std::string opening_lines(const scan_settings& settings);

// The lines after it: an empty line, "Closing file" and the summary.
std::string summary_lines(const word_scanner& scanner);

}  // namespace scanner

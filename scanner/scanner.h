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
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan_settings.h"
#include "tiers.h"

namespace scanner {

inline constexpr std::size_t longest_word = 254;
inline constexpr std::uint64_t most_chars_counted = 65535;

// How the report's lines end: with LF, or already with CR LF, the text-mode
// form, so that a program writes the report as it is rather than passing it
// through a second expansion.
enum class line_ends : std::uint8_t { lf, crlf };

// What a scan keeps from block to block, and what it was asked for; the
// kernels (kernels.cpp) work on it.
struct scan_state {
  std::uint16_t wordlen;
  bool quiet, exact, nospaces, crlf;
  std::string_view heading;
  // Shifts that leave a bit set where a run of at least wordlen word bytes
  // starts (wordlen up to 64; past it, no run within a chunk is long enough).
  struct run_rule {
    std::array<std::uint8_t, 7> shifts{};
    std::uint8_t count = 0;
    bool none = false;
  } runs;
  std::uint64_t words_found = 0;
  std::uint64_t bytes_read = 0;

  // The word that runs on past the end of the last block: its length so
  // far, and its bytes as long as it may still be reported.
  bool in_word = false;
  std::size_t current_size = 0;
  std::array<char, longest_word> current_word{};

  std::vector<char> produced;
};

// One tier's scan of a block: the report lines it produced.
struct scan_kernel {
  std::string_view (*push)(scan_state& state, std::span<const char> bytes);
};

// The tiers the scanner is built with, widest first: on x86-64 the bytes
// are classified 16, 32 or 64 at a time, on AArch64 16 at a time; scalar,
// one at a time, runs anywhere.
tiers::offers built_tiers();
// The wanted tier's kernel if this processor runs it, else the widest it runs.
const tiers::kernel<scan_kernel>& choose_kernel(std::optional<tiers::tier> wanted);

class word_scanner {
 public:
  // The wanted tier if this processor runs it, else the widest it runs.
  explicit word_scanner(const scan_settings& settings, std::optional<tiers::tier> wanted = std::nullopt,
                        line_ends ends = line_ends::lf);

  // Scans a block. Returns the report lines it produced (the heading before
  // the first word included, unless quiet), valid until the next call.
  std::string_view push(std::span<const char> bytes) { return kernel_.push(state_, bytes); }

  // The end of the file: the word running up to it, if it qualifies.
  std::string_view finish();

  // Where, in bytes that follow any others, the scan no longer depends on
  // them: just behind the first byte that is no word byte (neither a
  // letter nor, unless nospaces, a space), which ends any word open before
  // it; none when every byte is a word byte.
  std::optional<std::size_t> fresh_from(std::span<const char> bytes) const;
  // Takes on what a quiet scanner with the same settings, started on the
  // bytes that follow those scanned here, found (this one has no word open):
  // its counts and the word open at its end. Returns the heading to write
  // before its words when they are the first found.
  std::string_view join(const word_scanner& later);
  // Back to the start of a scan, its buffers kept.
  void restart();

  std::uint64_t words_found() const { return state_.words_found; }
  std::uint64_t bytes_read() const { return state_.bytes_read; }
  // What the summary shows: the count stops at 65535, "more than" tells of the rest.
  std::uint64_t chars_parsed() const {
    return state_.bytes_read < most_chars_counted ? state_.bytes_read : most_chars_counted;
  }
  bool more_than() const { return state_.bytes_read > most_chars_counted; }
  tiers::tier tier() const { return tier_; }

 private:
  scan_state state_;
  tiers::tier tier_;
  scan_kernel kernel_;
};

// The lines before the scan: the opening line, the examining line and
// "Beginning search...".
std::string opening_lines(const scan_settings& settings);

// The lines after it: an empty line, "Closing file" and the summary.
std::string summary_lines(const word_scanner& scanner);

}  // namespace scanner

// The word scanner's state from block to block, and the lines around the
// words: the opening lines and the summary. The scan of a block is the
// kernel's (kernels.cpp).
#include "scanner.h"

#include "decimal.h"
#include "scan_rules.h"

namespace scanner {
namespace {

constexpr std::string_view heading_lf = "\nWords found:\n";
constexpr std::string_view heading_crlf = "\r\nWords found:\r\n";

scan_state initial_state(const scan_settings& settings, line_ends ends) {
  scan_state s{};
  // A negative setting wraps: -1 becomes 65535, which is above longest_word, so no length
  // qualifies and nothing is reported.
  s.wordlen = static_cast<std::uint16_t>(settings.wordlen);
  s.quiet = settings.quiet;
  s.exact = settings.exact;
  s.nospaces = settings.nospaces;
  s.crlf = ends == line_ends::crlf;
  s.heading = s.crlf ? heading_crlf : heading_lf;
  // A run of n word bytes starts where the mask ANDed with itself shifted by
  // 1, 2, 4, ... (n - 1 in all) still has a bit.
  std::size_t n = s.wordlen > 0 ? s.wordlen : 1;
  s.runs.none = n > 64;
  // For n = 5 the shifts are 1, 2, 1: after each AND a set bit vouches for 2, 4, then 5 bytes. The
  // last shift is cut to what is left, or longer runs would be demanded. The most, n = 64, takes
  // six shifts (1 to 32), within the array's seven.
  for (std::size_t left = n - 1, step = 1; left > 0 && !s.runs.none; step *= 2) {
    std::size_t shift = step < left ? step : left;
    s.runs.shifts[s.runs.count++] = static_cast<std::uint8_t>(shift);
    left -= shift;
  }
  return s;
}

}  // namespace

word_scanner::word_scanner(const scan_settings& settings, std::optional<tiers::tier> wanted, line_ends ends)
    : state_(initial_state(settings, ends)) {
  const tiers::kernel<scan_kernel>& chosen = choose_kernel(wanted);
  tier_ = chosen.level;
  kernel_ = chosen.run;
}

std::string_view word_scanner::finish() {
  scan_state& s = state_;
  std::size_t needed = rules::room_for(s, 0);
  if (s.produced.size() < needed) s.produced.resize(needed);
  char* const first = s.produced.data();
  char* out = first;
  // The held size counts on past the 254 bytes kept, but qualifies refuses such a size, so the
  // view below stays inside current_word. The null end is never read: the scalar copy ignores it.
  if (s.in_word && rules::qualifies(s, s.current_size))
    out = rules::report<rules::scalar_ops>(s, out, {s.current_word.data(), s.current_size}, {}, nullptr);
  // With the word dropped, a second call returns an empty view.
  s.in_word = false;
  s.current_size = 0;
  return {first, static_cast<std::size_t>(out - first)};
}

std::optional<std::size_t> word_scanner::fresh_from(std::span<const char> bytes) const {
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto folded = static_cast<unsigned char>(bytes[i] | 0x20);
    const bool letter = folded >= 'a' && folded <= 'z';
    // For "ab1cd" this gives 3. It equals the block's size when only the last byte ends a word.
    if (!letter && (state_.nospaces || bytes[i] != ' ')) return i + 1;
  }
  return std::nullopt;
}

std::string_view word_scanner::join(const word_scanner& later) {
  const scan_state& part = later.state_;
  // Taken before the counts are added, since afterwards words_found no longer tells whether these
  // words are the first.
  const bool first_words = state_.words_found == 0 && part.words_found > 0 && !state_.quiet;
  state_.words_found += part.words_found;
  state_.bytes_read += part.bytes_read;
  // Overwrites this scan's open word, so that word must have been ended by an earlier push.
  state_.in_word = part.in_word;
  state_.current_size = part.current_size;
  state_.current_word = part.current_word;
  return first_words ? state_.heading : std::string_view();
}

void word_scanner::restart() {
  state_.words_found = 0;
  state_.bytes_read = 0;
  // The bytes in current_word can stay: hold writes from current_size, now 0.
  state_.in_word = false;
  state_.current_size = 0;
}

std::string opening_lines(const scan_settings& settings) {
  std::string lines = "Opening file " + settings.filename + "...\n";
  lines += "Examining file for words of ";
  lines += settings.exact ? "exactly " : "at least ";
  lines += std::to_string(settings.wordlen) + " chars.\n";
  lines += "Beginning search...\n";
  return lines;
}

std::string summary_lines(const word_scanner& scanner) {
  std::string lines = "\nClosing file\n";
  // The 64-bit counts are printed with 32-bit operations only (decimal.h).
  lines += decimal::to_string(scanner.words_found()) + " words found, ";
  // At exactly 65535 bytes the count is plain; 70000 bytes read "more than 65535".
  lines += scanner.more_than() ? "more than " : " ";
  lines += decimal::to_string(scanner.chars_parsed()) + " characters parsed.\n";
  return lines;
}

}  // namespace scanner

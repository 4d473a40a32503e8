// The wordsift scanner on arbitrary bytes and settings: split-independent,
// in agreement with the rules applied byte by byte, and every line it
// reports is a word that may be reported, in every tier.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "blocks.h"
#include "scanner.h"
#include "word_rules.h"

namespace {

std::string scan(const scanner::scan_settings& settings, std::string_view input, const std::vector<std::size_t>& cuts,
                 std::optional<tiers::tier> tier = std::nullopt, scanner::line_ends ends = scanner::line_ends::lf) {
  return testing_support::pushed_in_blocks(scanner::word_scanner(settings, tier, ends), input, cuts);
}

bool is_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  scanner::scan_settings settings;
  // Word lengths cluster where words are: mostly small, sometimes anything.
  auto raw_length = static_cast<std::uint16_t>(testing_support::take_seed(data, 2));
  settings.wordlen = static_cast<std::int16_t>(raw_length & 0x8000 ? raw_length : raw_length % 300);
  if (settings.wordlen == 0) settings.wordlen = 5;
  auto flags = testing_support::take_seed(data, 1);
  settings.quiet = true;
  settings.exact = flags & 1;
  settings.nospaces = flags & 2;
  std::uint64_t seed = testing_support::take_seed(data, 2);

  std::string whole = scan(settings, data, {});
  if (whole != testing_support::words_by_the_rules(settings, data)) std::abort();
  // Every tier this processor has, in blocks of the input's choosing.
  const std::vector<std::size_t> cuts = testing_support::seeded_cuts(seed, data.size());
  for (const tiers::offer& tier : scanner::built_tiers())
    if (tiers::this_cpu().has_all(tier.needs) && whole != scan(settings, data, cuts, tier.level)) std::abort();

  auto wordlen = static_cast<std::uint16_t>(settings.wordlen);
  for (std::size_t from = 0, lf; (lf = whole.find('\n', from)) != std::string::npos; from = lf + 1) {
    std::string_view line(whole.data() + from, lf - from);
    if (line.empty() || line.front() == ' ') std::abort();
    for (char c : line)
      if (!is_letter(c) && !(c == ' ' && !settings.nospaces)) std::abort();
    if (line.size() < wordlen || line.size() > 254 || (settings.exact && line.size() != wordlen)) std::abort();
  }

  // Not quiet: the heading comes once, before the first word.
  settings.quiet = false;
  std::string loud = scan(settings, data, testing_support::seeded_cuts(seed + 1, data.size()));
  if (loud != (whole.empty() ? "" : "\nWords found:\n" + whole)) std::abort();
  // With CR LF: the same lines, each LF behind a CR.
  std::string crlf;
  for (char c : loud) crlf += c == '\n' ? "\r\n" : std::string(1, c);
  if (crlf != scan(settings, data, testing_support::seeded_cuts(seed + 2, data.size()), std::nullopt,
                   scanner::line_ends::crlf))
    std::abort();
  return 0;
}

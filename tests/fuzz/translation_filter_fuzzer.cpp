// The rustik filter on arbitrary bytes, on every tier this processor runs
// (named on standard error at the start):
// the input pushed whole and in blocks cut at points the input chooses gives
// the rules' translation (tests/support/translation_rules.h), with LF and
// with CR LF line ends.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "blocks.h"
#include "filter.h"
#include "text.h"
#include "translation_rules.h"

namespace {

std::string filter_in_blocks(std::string_view input, const std::vector<std::size_t>& cuts, tiers::tier tier,
                             translator::line_ends ends) {
  return testing_support::pushed_in_blocks(translator::translation_filter(ends, tier), input, cuts);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::fprintf(stderr, "translation filter tiers:");
  for (const tiers::offer& o : translator::built_tiers())
    std::fprintf(stderr, " %s%s", tiers::tier_name(o.level).data(),
                 tiers::this_cpu().has_all(o.needs) ? "" : " (not available)");
  std::fprintf(stderr, "\n");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  std::uint64_t seed = testing_support::take_seed(data, 2);
  const std::string expected = testing_support::translated_by_the_rules(data);
  const std::string expected_crlf = testing_support::crlf(expected);
  const std::vector<std::size_t> whole;
  const std::vector<std::size_t> split = testing_support::seeded_cuts(seed, data.size());
  for (const tiers::offer& o : translator::built_tiers()) {
    if (!tiers::this_cpu().has_all(o.needs)) continue;
    const tiers::tier tier = o.level;
    if (filter_in_blocks(data, whole, tier, translator::line_ends::lf) != expected) std::abort();
    if (filter_in_blocks(data, split, tier, translator::line_ends::lf) != expected) std::abort();
    if (filter_in_blocks(data, split, tier, translator::line_ends::crlf) != expected_crlf) std::abort();
  }
  return 0;
}

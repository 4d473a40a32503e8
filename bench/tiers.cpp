// rustik_tiers, wordsift_tiers and abctally_tiers (bench/ only): the tier
// the program's core (TIERS_CORE, declared in TIERS_HEADER: translator in
// filter.h, scanner, tally) chooses on this processor, then every tier the
// core is built with and whether this processor has it.
#include <cstdio>

#include TIERS_HEADER

int main() {
  const tiers::offers built = TIERS_CORE::built_tiers();
  std::string_view chosen = tiers::tier_name(tiers::choose(built, tiers::this_cpu()).level);
  std::printf("%.*s\n", static_cast<int>(chosen.size()), chosen.data());
  for (const tiers::offer& o : built) {
    std::string_view name = tiers::tier_name(o.level);
    std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(),
                tiers::this_cpu().has_all(o.needs) ? "available" : "not available");
  }
  return 0;
}

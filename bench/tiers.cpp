// rustik_tiers, wordsift_tiers and abctally_tiers (bench/ only): the tier
// the program's core (TIERS_CORE, declared in TIERS_HEADER: translator in
// filter.h, scanner, tally) chooses on this processor, then every tier the
// core is built with and whether this processor has it.
#include <cstdio>

#include TIERS_HEADER

int main() {
  std::string_view chosen = cpu::tier_name(TIERS_CORE::fastest_tier());
  std::printf("%.*s\n", static_cast<int>(chosen.size()), chosen.data());
  for (cpu::tier t : cpu::built_tiers) {
    std::string_view name = cpu::tier_name(t);
    std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(),
                TIERS_CORE::tier_available(t) ? "available" : "not available");
  }
  return 0;
}

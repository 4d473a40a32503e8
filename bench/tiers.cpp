// abctally_tiers and wordsift_tiers (bench/ only): the tier the program's
// core chooses on this processor, then every tier the core is built with
// and whether this processor has it.
#include <cstdio>

#if defined(TIERS_OF_TALLY)
#include "tally.h"
namespace core = tally;
#else
#include "scanner.h"
namespace core = scanner;
#endif

int main() {
  std::string_view chosen = cpu::tier_name(core::fastest_tier());
  std::printf("%.*s\n", static_cast<int>(chosen.size()), chosen.data());
  for (cpu::tier t : core::built_tiers) {
    std::string_view name = cpu::tier_name(t);
    std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(),
                core::tier_available(t) ? "available" : "not available");
  }
  return 0;
}

// rustik_filter_path (bench/ only): the filter tier rustik chooses on this
// processor, then every tier the filter is built with and whether this
// processor has it.
#include <cstdio>

#include "filter.h"

int main() {
  std::string_view chosen = cpu::tier_name(translator::fastest_tier());
  std::printf("%.*s\n", static_cast<int>(chosen.size()), chosen.data());
  for (cpu::tier tier : translator::built_tiers) {
    std::string_view name = cpu::tier_name(tier);
    std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(),
                translator::tier_available(tier) ? "available" : "not available");
  }
  return 0;
}

// The split in a build without threads (DOS): every stream is read one
// thread's way.
#include "parts.h"

namespace platform {

split_settings split_settings_from_environment() { return {}; }

std::optional<split_plan> plan_split(const stream&, const split_settings&) { return std::nullopt; }

split_result run_split(const split_plan&, part_work&, const std::function<std::unique_ptr<part_work>()>&,
                       const split_output&) {
  return {};
}

}  // namespace platform

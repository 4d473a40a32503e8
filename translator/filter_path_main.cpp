// rustik_filter_path (bench/ only): the filter path rustik chooses on this
// processor, then every path and whether it is available.
#include <cstdio>

#include "filter.h"

int main() {
  std::printf("%.*s\n", static_cast<int>(translator::path_name(translator::fastest_path()).size()),
              translator::path_name(translator::fastest_path()).data());
  for (translator::filter_path path : translator::all_paths) {
    std::string_view name = translator::path_name(path);
    std::printf("%.*s %s\n", static_cast<int>(name.size()), name.data(),
                translator::path_available(path) ? "available" : "not available");
  }
  return 0;
}

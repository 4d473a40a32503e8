// A file cut into parts on several threads (platform/parts.h), each core's
// part work on arbitrary bytes: what the split makes of the file is what
// one pass over it makes, at the part size and thread count the input
// chooses.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "blocks.h"
#include "split_runs.h"
#include "temp_dir.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  static const testing_support::temp_dir dir;
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  const std::uint64_t choice = testing_support::take_seed(data, 3);
  const std::uint64_t part_size = 1 + choice % 97;
  const unsigned threads = 2 + static_cast<unsigned>(choice >> 8) % 7;
  scanner::scan_settings settings;
  settings.wordlen = static_cast<std::int16_t>(1 + (choice >> 12) % 12);
  settings.quiet = choice >> 16 & 1;
  settings.exact = choice >> 17 & 1;
  settings.nospaces = choice >> 18 & 1;

  const std::string path = dir.write("input", data);
  platform::file input = platform::file::open_for_reading(path);
  if (!input.is_open()) std::abort();
  const platform::split_plan plan{input.handle(), 0, data.size(), part_size, threads};
  testing_support::scan_runs scan(settings);
  testing_support::filter_runs filter;
  testing_support::tally_runs tally;
  for (testing_support::core_runs* runs : {static_cast<testing_support::core_runs*>(&scan),
                                           static_cast<testing_support::core_runs*>(&filter),
                                           static_cast<testing_support::core_runs*>(&tally)})
    if (runs->split(plan) != runs->whole(data)) std::abort();
  return 0;
}

// abctally's reading and counting on arbitrary bytes, in blocks of a size
// the input chooses: the text read in text mode and given to add, and the
// file read in binary and given to add_text (as abctally reads it, up to
// the block that ends the text), are tallied to exactly the letters (case
// folded) before the first Ctrl-Z, and characters() counts the bytes before
// it that are not carriage returns, by every tier.
#include <array>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

#include "blocks.h"
#include "input.h"
#include "tally.h"
#include "text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size) {
  std::string_view data(reinterpret_cast<const char*>(bytes), size);
  std::size_t block = 1 + testing_support::take_seed(data, 2) % 4096;

  const std::string text = testing_support::read_in_text_mode(data);
  const std::uint64_t characters = text.size();
  tally::count_table expected{};
  for (char c : text) {
    if (c >= 'a' && c <= 'z') ++expected[static_cast<std::size_t>(c - 'a')];
    if (c >= 'A' && c <= 'Z') ++expected[static_cast<std::size_t>(c - 'A')];
  }
  const bool ends = data.find(0x1A) != std::string_view::npos;

  int fd = ::memfd_create("tally-fuzz", MFD_CLOEXEC);
  if (fd < 0) return 0;
  if (::write(fd, data.data(), data.size()) != static_cast<ssize_t>(data.size())) std::abort();
  // Every tier this processor has, on the same blocks.
  for (const tiers::offer& offered : tally::built_tiers()) {
    if (!tiers::this_cpu().has_all(offered.needs)) continue;
    const tiers::tier tier = offered.level;
    ::lseek(fd, 0, SEEK_SET);
    platform::stream from(fd);
    platform::text_input in(from, block);
    tally::letter_tally counted(tier);
    for (platform::read_result r; (r = in.next()).status == platform::read_status::data;) counted.add(r.bytes);
    if (counted.counts() != expected || counted.characters() != characters) std::abort();

    ::lseek(fd, 0, SEEK_SET);
    platform::binary_input raw(from, block);
    tally::letter_tally from_raw(tier);
    bool ended = false;
    for (platform::read_result r; !ended && (r = raw.next()).status == platform::read_status::data;)
      ended = from_raw.add_text(r.bytes);
    if (ended != ends || from_raw.counts() != expected || from_raw.characters() != characters) std::abort();
  }
  ::close(fd);
  return 0;
}

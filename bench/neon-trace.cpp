// One core's run over a file by one tier, for bench/neon-estimate.sh, which
// records the instructions the core executes under qemu and times them
// with llvm-mca:
//   neon-trace rustik|wordsift|abctally TIER FILE
// The file is pushed as one block, twice: the first push grows the core's
// buffers, and neon_trace_mark() then tells the trace that the second, the
// one to time, begins. The core's output is dropped.
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "filter.h"
#include "scanner.h"
#include "tally.h"

namespace {

std::vector<char> read_file(const char* path) {
  std::vector<char> bytes;
  std::FILE* f = std::fopen(path, "rb");
  if (f == nullptr) return bytes;
  char block[65536];
  for (std::size_t n; (n = std::fread(block, 1, sizeof block, f)) > 0;) bytes.insert(bytes.end(), block, block + n);
  std::fclose(f);
  return bytes;
}

std::optional<tiers::tier> tier_named(std::string_view name) {
  for (tiers::tier t : {tiers::tier::scalar, tiers::tier::sse2, tiers::tier::avx2, tiers::tier::avx512, tiers::tier::neon})
    if (tiers::tier_name(t) == name) return t;
  return std::nullopt;
}

}  // namespace

extern "C" __attribute__((noinline)) void neon_trace_mark() { asm volatile(""); }

int main(int argc, char** argv) {
  std::optional<tiers::tier> tier = argc == 4 ? tier_named(argv[2]) : std::nullopt;
  if (!tier) {
    std::fputs("usage: neon-trace rustik|wordsift|abctally TIER FILE\n", stderr);
    return 2;
  }
  std::vector<char> text = read_file(argv[3]);
  std::string_view program = argv[1];
  std::size_t produced = 0;
  tiers::tier ran = tiers::tier::scalar;
  if (program == "rustik") {
    translator::translation_filter filter(translator::line_ends::crlf, tier);
    filter.push(text);
    neon_trace_mark();
    produced = filter.push(text).size() + filter.finish().size();
    ran = filter.tier();
  } else if (program == "wordsift") {
    scanner::word_scanner scan(scanner::scan_settings{}, tier);
    scan.push(text);
    neon_trace_mark();
    produced = scan.push(text).size() + scan.finish().size();
    ran = scan.tier();
  } else if (program == "abctally") {
    tally::letter_tally tally(tier);
    tally.add(text);
    neon_trace_mark();
    tally.add(text);
    produced = tally.counts()[0];
    ran = tally.tier();
  } else {
    std::fputs("neon-trace: no such program\n", stderr);
    return 2;
  }
  if (ran != *tier) {
    std::fprintf(stderr, "neon-trace: the %s tier does not run here\n", argv[2]);
    return 1;
  }
  std::printf("%s %s: %zu bytes in, %zu out\n", argv[1], argv[2], text.size(), produced);
  return 0;
}

// The scanner's hot loop, for bench/neon-estimate.sh: the classification of
// 64-byte chunks into letters and word bytes, by the NEON tier and by the
// scalar one, each the only loop of its function. (The bit scans per word
// that follow are the same code on every tier.)
#include "../../scanner/kernels.cpp"

namespace scanner {
namespace {

// Both masks are kept (an empty asm that takes them), as the scan needs them.
template <class ops>
void classify(const char* text, std::size_t chunks) {
  for (std::size_t c = 0; c < chunks; ++c) {
    rules::chunk_masks m = ops::masks(text + 64 * c, 64);
    asm volatile("" : : "r"(m.letters), "r"(m.word_bytes));
  }
}

}  // namespace
}  // namespace scanner

extern "C" void scanner_neon(const char* text, std::size_t chunks) {
  scanner::classify<scanner::vector_ops<tiers::neon>>(text, chunks);
}
extern "C" void scanner_scalar(const char* text, std::size_t chunks) {
  scanner::classify<scanner::rules::scalar_ops>(text, chunks);
}

// The filter's hot loops, for bench/neon-estimate.sh, by the NEON tier and by
// the scalar one, each the only loop of its function: pass 1, the ends of the
// words (64 bytes an iteration on NEON, one on scalar), and pass 4, the
// finish with either line end (16 bytes an iteration on NEON, one on
// scalar). Pass 2, the lookups, is the same code on both tiers
// (find_masked), one iteration a word; pass 3 copies.
#include "../../translator/kernels.cpp"

using neon_ops = translator::vector_ops<translator::neon_filter>;
using scalar_ops = translator::core::scalar_ops;

extern "C" std::size_t ends_neon(const char* text, std::size_t size, std::uint32_t* ends) {
  return neon_ops::find_word_ends(text, 0, size, ends);
}
extern "C" std::size_t ends_scalar(const char* text, std::size_t size, std::uint32_t* ends) {
  return scalar_ops::find_word_ends(text, 0, size, ends);
}
extern "C" std::size_t finish_neon(const char* staging, std::size_t size, char* out) {
  return neon_ops::finish(staging, size, out, false);
}
extern "C" std::size_t finish_scalar(const char* staging, std::size_t size, char* out) {
  return scalar_ops::finish(staging, size, out, false);
}
extern "C" std::size_t finish_crlf_neon(const char* staging, std::size_t size, char* out) {
  return neon_ops::finish(staging, size, out, true);
}
extern "C" std::size_t finish_crlf_scalar(const char* staging, std::size_t size, char* out) {
  return scalar_ops::finish(staging, size, out, true);
}
extern "C" std::size_t look_up(const char* text, const std::uint32_t* ends, std::size_t count, std::uint32_t* hits) {
  return scalar_ops::look_up_words(text, ends, count, hits, 0);
}

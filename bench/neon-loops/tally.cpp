// The tally's hot loops, for bench/neon-estimate.sh: on NEON, the four passes
// of byte compares over a run of 16-byte vectors (each pass's loop takes
// one vector; the last also counts the carriage returns in text mode), each
// the only loop of its function; on scalar, the count by tables
// (tally.cpp, whose main loop takes four bytes).
#include "../../tally/kernels.cpp"

namespace {
using tiers::neon;
}

extern "C" void pass_a_neon(const unsigned char* p, std::size_t vectors, tally::count_table& totals) {
  tally::count_pass<neon, 7>(p, vectors, 0, totals);
}
extern "C" void pass_b_neon(const unsigned char* p, std::size_t vectors, tally::count_table& totals) {
  tally::count_pass<neon, 7>(p, vectors, 7, totals);
}
extern "C" void pass_c_neon(const unsigned char* p, std::size_t vectors, tally::count_table& totals) {
  tally::count_pass<neon, 6>(p, vectors, 14, totals);
}
extern "C" void pass_d_neon(const unsigned char* p, std::size_t vectors, tally::count_table& totals) {
  tally::count_pass<neon, 6>(p, vectors, 20, totals);
}
extern "C" void pass_d_text_neon(const unsigned char* p, std::size_t vectors, tally::count_table& totals,
                                 std::uint64_t* returns) {
  tally::count_pass<neon, 6, true>(p, vectors, 20, totals, returns);
}

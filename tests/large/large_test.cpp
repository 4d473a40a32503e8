// Inputs larger than 4 GiB: every program runs to the end, its counts are
// exact, and its memory stays flat. Minutes rather than seconds, so these run
// under `make test-large` (and in CI), not in the everyday `make test`.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "run.h"

namespace {

using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

constexpr long memory_bound_kib = 8 * 1024;
constexpr off_t five_gib = off_t{5} << 30;

// A sparse file of five GiB of zeros, with a few words far out in it.
std::string sparse_file(const temp_dir& dir, const std::vector<std::pair<off_t, std::string>>& words) {
  std::string path = dir.path() + "/sparse.bin";
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  EXPECT_EQ(::ftruncate(fd, five_gib), 0);
  for (const auto& [at, word] : words)
    EXPECT_EQ(::pwrite(fd, word.data(), word.size(), at), static_cast<ssize_t>(word.size()));
  ::close(fd);
  return path;
}

TEST(large, wordsift_scans_past_4_gib) {
  temp_dir dir;
  std::string file = sparse_file(dir, {{4096, "first"}, {(off_t{9} << 29) + 3, "beyond four gib"}, {five_gib - 4, "last"}});
  auto r = run({WORDSIFT, file, "4"});
  EXPECT_EQ(visible(r.out),
            visible(crlf("Opening file " + file + "...\nExamining file for words of at least 4 chars.\n"
                         "Beginning search...\n\nWords found:\nfirst\nbeyond four gib\nlast\n\nClosing file\n"
                         "3 words found, more than 65535 characters parsed.\n")));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_LT(r.peak_kib, memory_bound_kib);
}

}  // namespace

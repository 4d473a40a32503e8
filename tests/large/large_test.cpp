// Inputs larger than 4 GiB: every program runs to the end, its counts are
// exact, and its memory stays flat. Minutes rather than seconds, so these run
// under `make test-large` (and in CI), not in the everyday `make test`.
// With LAUNCHER set (an emulator: another processor's programs, make
// test-cross), every program is started through it, and its memory is what
// the program adds to the emulator's own.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "program_texts.h"
#include "run.h"

#ifndef LAUNCHER
#define LAUNCHER ""
#endif

namespace {

using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;
using testing_support::wordsift_report;

constexpr long memory_bound_kib = 8 * 1024;
constexpr off_t five_gib = off_t{5} << 30;
constexpr std::string_view launcher = LAUNCHER;

// The program as a command line starts it: through the launcher, if any.
std::string command(const std::string& program) {
  return launcher.empty() ? program : std::string(launcher) + " " + program;
}
std::vector<std::string> argv_of(const std::string& program, std::vector<std::string> args) {
  args.insert(args.begin(), program);
  if (!launcher.empty()) args.insert(args.begin(), std::string(launcher));
  return args;
}
long memory_bound(const std::string& program);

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
  // On one thread, and cut into parts on four, each read at its offset
  // past 4 GiB; the parts hold 2 MiB a thread at most.
  for (unsigned threads : {1u, 4u}) {
    run_options options;
    options.env = {"DOSTEXT_THREADS=" + std::to_string(threads)};
    auto r = run(argv_of(WORDSIFT, {file, "4"}), options);
    EXPECT_EQ(visible(r.out), visible(crlf(wordsift_report(file, "at least 4", "first\nbeyond four gib\nlast\n",
                                                           "3 words found, more than 65535 characters parsed."))))
        << threads << " threads";
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_LT(r.peak_kib, memory_bound(WORDSIFT) + (threads > 1 ? 2048 * threads : 0)) << threads << " threads";
  }
}

}  // namespace

namespace {

// A shell command line's output (its standard output, trailing line end removed).
std::string shell(const std::string& command) {
  auto r = run({"/bin/bash", "-c", command});
  EXPECT_EQ(r.exit_code, 0) << command << "\n" << r.err;
  if (!r.out.empty() && r.out.back() == '\n') r.out.pop_back();
  return r.out;
}

long peak_from(const std::string& time_report) {
  std::string text = shell("tail -n 1 '" + time_report + "'");
  return std::stol(text);
}

// The bound on a run's peak memory: memory_bound_kib, above what the
// launcher takes to run the program on an empty input.
long memory_bound(const std::string& program) {
  if (launcher.empty()) return memory_bound_kib;
  temp_dir dir;
  std::string log = dir.path() + "/time.txt";
  shell("/usr/bin/time -f %M -o '" + log + "' " + command(program) + " < /dev/null > /dev/null 2>&1 || true");
  return peak_from(log) + memory_bound_kib;
}

TEST(large, abctally_counts_past_2_to_the_32) {
  temp_dir dir;
  constexpr unsigned long long a_count = 5ull << 30;  // more than 2^32 of one letter
  // The file is a pipe fed by the shell, opened by its name: a named pipe,
  // which every system's programs open alike (under wine, /dev/stdin would
  // be the wine server's own).
  std::string log = dir.path() + "/time.txt", pipe = dir.path() + "/letters";
  shell("mkfifo '" + pipe + "'");
  std::string out = shell("head -c " + std::to_string(a_count) + " /dev/zero | tr '\\0' a > '" + pipe +
                          "' & /usr/bin/time -f %M -o '" + log + "' " + command(ABCTALLY) + " '" + pipe + "' 2> '" +
                          dir.path() + "/spins' | cat -v");
  std::string rows;
  const std::string left = "ABCDEFGHIJKLM", right = "NOPQRSTUVWXYZ";
  for (int r = 0; r < 13; ++r) {
    std::string count = r == 0 ? std::to_string(a_count) : "0      ";
    rows += std::string(1, left[r]) + " = " + count + std::string(22, ' ') + right[r] + " = 0      ^M\n";
  }
  EXPECT_EQ(out, "Reading file, please wait....^M\nSorting letter frequency data, please wait....^M\n"
                 "Letter Frequency Chart for " + pipe + ":^M\n" + rows + "^M^M\nProcessing complete.^M");
  // One indicator step per chunk of 1000, and one for the last, short chunk.
  EXPECT_EQ(shell("wc -c < '" + dir.path() + "/spins'"), std::to_string(a_count / 1000 + 1));
  EXPECT_LT(peak_from(log), memory_bound(ABCTALLY));
}

TEST(large, rustik_streams_past_4_gib) {
  temp_dir dir;
  const std::string lines = std::to_string((5ull << 30) / 23);  // 23 bytes a line: over 4 GiB
  std::string log = dir.path() + "/time.txt";
  std::string compared = shell("cmp <(yes 'it is nothing, walking' | head -n " + lines + " | /usr/bin/time -f %M -o '" +
                               log + "' " + command(RUSTIK) + ") <(yes $'hit is nary a thang, moseyin\\'\\r' | head -n " + lines +
                               ") && echo identical");
  EXPECT_EQ(compared, "identical");
  EXPECT_LT(peak_from(log), memory_bound(RUSTIK));
}

}  // namespace

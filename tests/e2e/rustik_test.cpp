// rustik run as a program: standard input to standard output, byte for byte.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <cctype>
#include <unistd.h>

#include "run.h"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::visible;

run_options with_input(std::string input) {
  run_options options;
  options.input = std::move(input);
  return options;
}

// Where got first differs from expected: the offset, and a little of both
// from just before it.
std::string first_difference(std::string_view got, std::string_view expected) {
  // Where one text is a prefix of the other, this stops at the shorter one's length, so a missing
  // tail is reported there.
  std::size_t at = 0;
  while (at < got.size() && at < expected.size() && got[at] == expected[at]) ++at;
  // The excerpt starts 20 bytes earlier, so a difference at offset 50 shows bytes 30 to 89. Below
  // 20 it starts at 0, as the unsigned subtraction would wrap.
  std::size_t from = at < 20 ? 0 : at - 20;
  return "first difference at offset " + std::to_string(at) + " of " + std::to_string(expected.size()) +
         " expected bytes (" + std::to_string(got.size()) + " written)\n  got:      " +
         visible(got.substr(std::min(from, got.size()), 60)) + "\n  expected: " + visible(expected.substr(from, 60));
}

TEST(rustik, large_input_streams_through) {
  std::string input, expected;
  // 50 bytes a line make 5,000,000 bytes of input.
  for (int i = 0; i < 100000; ++i) {
    input += "Nothing is going to stop the walking dog, friend.\n";
    expected += "nary a thang is gwine tuh stop th' moseyin' pooch, buddy.\r\n";
  }
  auto r = run({RUSTIK}, with_input(input));
  EXPECT_EQ(r.exit_code, 1);
  // Comparing inside EXPECT_TRUE keeps a failure from printing megabytes; only the excerpt is
  // shown.
  EXPECT_TRUE(r.out == expected) << first_difference(r.out, expected);
}

TEST(rustik, dump_follows_source_date_epoch) {
  auto r = run({RUSTIK_STAMPED, "/w"});
  EXPECT_EQ(r.exit_code, 2);
  // The stamp is matched in full here, with a leading zero on the day, where the shared table
  // hides it.
  EXPECT_NE(r.out.find("\r\nCompiled 14:05:09 / Jan 02 2001\r\n\r\nKeyword-Match-List:"), std::string::npos)
      << visible(r.out.substr(0, 200));
}

TEST(rustik, dump_leaves_standard_input_unread) {
  testing_support::temp_dir dir;
  int fd = ::open(dir.write("input", "it is waiting\n").c_str(), O_RDONLY);
  // The child's standard input shares this descriptor's file offset, so any read by the program
  // would move it: reading the whole line would leave 14, not 0.
  run_options options;
  options.stdin_fd = fd;
  auto r = run({RUSTIK, "/w"}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
  ::close(fd);
}

// A failure at the first read; the table's read fault shows one after some text.
TEST(rustik, read_error_at_the_first_read_is_reported) {
  run_options options;
  // A directory can be opened for reading, but the first read of it fails.
  options.stdin_path = "/";
  auto r = run({RUSTIK}, options);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rustik: read error on standard input: Is a directory\r\n");
}

TEST(rustik, write_error_is_reported) {
  // Both the translation and the dump must notice the full device; the argument count, 1 or 2,
  // tells which one failed.
  for (std::vector<std::string> args : {std::vector<std::string>{RUSTIK}, {RUSTIK, "/w"}}) {
    run_options options = with_input("it is small\n");
    options.stdout_path = "/dev/full";
    auto r = run(args, options);
    EXPECT_EQ(r.exit_code, 3) << args.size();
    EXPECT_EQ(r.err, "rustik: write error on standard output: No space left on device\r\n");
  }
}

TEST(rustik, closed_pipe_ends_it_quietly) {
  // 4 MiB is far more than a pipe holds, so the program is still writing when the reader leaves
  // after one byte. It must die of the signal, not report a write error.
  run_options options = with_input(std::string(4 << 20, 'a') + "\n");
  options.stdout_limit = 1;
  auto r = run({RUSTIK}, options);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

}  // namespace

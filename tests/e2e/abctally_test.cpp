// abctally run with its streams redirected and no terminal: standard output
// and standard error byte for byte, and the exit code.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "program_cases.h"
#include "run.h"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

TEST(abctally, closing_text_has_two_carriage_returns) {
  temp_dir dir;
  auto r = run({ABCTALLY, dir.write("f", "abc")});
  EXPECT_TRUE(r.out.ends_with("\r\r\nProcessing complete.\r\n")) << visible(r.out);
}

// Standard output goes out in blocks of 512 bytes and standard error at
// once, so into one file the indicator comes before all of the output.
TEST(abctally, output_and_indicator_in_one_file) {
  temp_dir dir;
  std::string text(4500, 'x');
  std::string file = dir.write("f", text);
  auto r = run({"/bin/sh", "-c", std::string(ABCTALLY) + " \"$0\" > \"$0.log\" 2>&1", file});
  EXPECT_EQ(r.exit_code, 0);
  std::ifstream log(file + ".log", std::ios::binary);
  std::string combined((std::istreambuf_iterator<char>(log)), {});
  auto expected = program_cases::chart_case("combined", file, text);
  EXPECT_EQ(visible(combined), visible(expected.err + expected.out));
}

TEST(abctally, read_error_gives_no_chart) {
  auto r = run({ABCTALLY, "/proc/self/mem"});
  EXPECT_EQ(r.out, "Reading file, please wait....");
  EXPECT_EQ(r.err, "abctally: error reading /proc/self/mem: Input/output error\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(abctally, write_error_is_reported) {
  temp_dir dir;
  run_options options;
  options.stdout_path = "/dev/full";
  auto r = run({ABCTALLY, dir.write("f", "abc")}, options);
  EXPECT_TRUE(r.err.ends_with("abctally: write error on standard output: No space left on device\r\n")) << visible(r.err);
  EXPECT_EQ(r.exit_code, 1);
}

// The indicator's step stands unfinished on standard error: the error line
// starts on a line of its own.
TEST(abctally, closed_standard_output_is_a_write_error) {
  temp_dir dir;
  run_options options;
  options.close_stdout = true;
  auto r = run({ABCTALLY, dir.write("f", "abc")}, options);
  EXPECT_EQ(visible(r.err), visible("|\r\nabctally: write error on standard output: Bad file descriptor\r\n"));
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace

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

struct program_case {
  const char* name;
  std::vector<std::string> args;
  std::string input;
  std::string out;
};

TEST(rustik, translates_standard_input) {
  const program_case cases[] = {
      {"worked_examples", {},
       "It isn't nothing, just a toy.\n"
       "Walking and talking, anything goes!\n"
       "Huh? My mother and father replied.\n"
       "SINGING in the RAIN\n"
       "going/coming\n"
       "Hello: friend\n"
       "(hello) hello dead.\n"
       "ok :) bye\n"
       "Medium dream?\n"
       "Nothing? Anything!\n"
       "something King KING Bring ing\n"
       "And AND and\n",
       crlf("hit ain't nary a thang, jest a gee-haw whimmy-diddle.\n"
            "moseyin' an' talkin', nothin' high-tails it!\n"
            "What in tarnation?!? My maw an' paw hollered back.\n"
            "SINGING in th' RAIN\n"
            "gwine/comin'\n"
            "Hello: buddy\n"
            "(hello) howdy deader 'n a doornail.\n"
            "ok (I'm jest a-kiddin') bye\n"
            "middlin' musin'?\n"
            "nary a thang? nothin'!\n"
            "somethin' Kin' KING Brin' in'\n"
            "an' an' an'\n")},
      {"empty_input", {}, "", ""},
      {"no_final_delimiter", {}, "thanks", "'preciation"},
      {"crlf_input", {}, "it is\r\nthe end\r\n", "hit is\r\nth' end\r\n"},
      {"carriage_return_inside_a_word", {}, "i\rt\r", "hit"},
      {"ctrl_z_ends_input", {}, "it\x1A" "the", "hit"},
      {"nul_and_high_bytes", {}, "i\0t \xFFit\n"s, "hit \xFFit\r\n"},
      {"other_arguments_ignored", {"file.txt", "-w", "/w2"}, "the\n", "th'\r\n"},
      {"long_word", {}, std::string(1000, 'x') + "ing it", std::string(1000, 'x') + "in' hit"},
  };
  for (const program_case& c : cases) {
    std::vector<std::string> argv = {RUSTIK};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    auto r = run(argv, with_input(c.input));
    EXPECT_EQ(visible(r.out), visible(c.out)) << c.name;
    EXPECT_EQ(r.err, "") << c.name;
    EXPECT_EQ(r.exit_code, 1) << c.name;
  }
}

TEST(rustik, large_input_streams_through) {
  std::string input, expected;
  for (int i = 0; i < 100000; ++i) {
    input += "Nothing is going to stop the walking dog, friend.\n";
    expected += "nary a thang is gwine tuh stop th' moseyin' pooch, buddy.\r\n";
  }
  auto r = run({RUSTIK}, with_input(input));
  EXPECT_EQ(r.exit_code, 1);
  EXPECT_TRUE(r.out == expected) << "output differs from the expected " << expected.size() << " bytes";
}

TEST(rustik, dump_report_through_the_program) {
  auto r = run({RUSTIK, "first", "/W"}, with_input("it\n"));
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(r.err, "");
  std::string head = "Word Dump for " + std::string(RUSTIK) + " (translator/main.cpp) v2.800\r\n";
  ASSERT_TRUE(r.out.starts_with(head)) << visible(r.out.substr(0, 200));
  // "Compiled HH:MM:SS / Mon DD YYYY": digits where the pattern has 9.
  std::string second = r.out.substr(head.size(), r.out.find('\n', head.size()) + 1 - head.size());
  const std::string pattern = "Compiled 99:99:99 / Mmm 99 9999\r\n";
  bool fits = second.size() == pattern.size();
  for (std::size_t i = 0; fits && i < pattern.size(); ++i)
    fits = pattern[i] == '9' ? std::isdigit(static_cast<unsigned char>(second[i])) != 0
           : pattern[i] == 'M' || pattern[i] == 'm' ? true
                                                   : second[i] == pattern[i];
  std::size_t month = fits ? std::string("JanFebMarAprMayJunJulAugSepOctNovDec").find(second.substr(20, 3)) : 0;
  EXPECT_TRUE(fits && month != std::string::npos && month % 3 == 0) << visible(second);
  EXPECT_TRUE(r.out.ends_with("REPLIED <---> hollered back\r\n\r\n\r\n\r\n"));
  std::size_t lines = std::count(r.out.begin(), r.out.end(), '\n');
  EXPECT_EQ(lines, 130u);
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\r'), 130);
}

TEST(rustik, dump_follows_source_date_epoch) {
  auto r = run({RUSTIK_STAMPED, "/w"});
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_NE(r.out.find("\r\nCompiled 14:05:09 / Jan 02 2001\r\n\r\nKeyword-Match-List:"), std::string::npos)
      << visible(r.out.substr(0, 200));
}

TEST(rustik, dump_leaves_standard_input_unread) {
  testing_support::temp_dir dir;
  int fd = ::open(dir.write("input", "it is waiting\n").c_str(), O_RDONLY);
  run_options options;
  options.stdin_fd = fd;
  auto r = run({RUSTIK, "/w"}, options);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_EQ(::lseek(fd, 0, SEEK_CUR), 0);
  ::close(fd);
}

TEST(rustik, read_error_is_reported_after_the_output) {
  run_options options;
  options.stdin_path = "/";
  auto r = run({RUSTIK}, options);
  EXPECT_EQ(r.exit_code, 3);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "rustik: read error on standard input: Is a directory\r\n");
}

TEST(rustik, write_error_is_reported) {
  for (std::vector<std::string> args : {std::vector<std::string>{RUSTIK}, {RUSTIK, "/w"}}) {
    run_options options = with_input("it is small\n");
    options.stdout_path = "/dev/full";
    auto r = run(args, options);
    EXPECT_EQ(r.exit_code, 3) << args.size();
    EXPECT_EQ(r.err, "rustik: write error on standard output: No space left on device\r\n");
  }
}

TEST(rustik, closed_pipe_ends_it_quietly) {
  run_options options = with_input(std::string(4 << 20, 'a') + "\n");
  options.stdout_limit = 1;
  auto r = run({RUSTIK}, options);
  EXPECT_EQ(r.signal, SIGPIPE);
  EXPECT_EQ(r.err, "");
}

}  // namespace

// The three programs on what a user may point them at besides ordinary
// files: devices, FIFOs, unreadable files, odd names and arguments, failing
// output. None may crash or hang; every failure is one line and an exit code.
#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "own_input_cases.h"
#include "program_cases.h"
#include "program_texts.h"
#include "run.h"

namespace {

using namespace std::string_literals;
using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::run_result;
using testing_support::temp_dir;
using testing_support::visible;
using testing_support::wordsift_report;

TEST(hostile, dev_null_is_an_empty_file) {
  // Finding no words is not a failure: rustik and wordsift return 1 here, as they do after
  // ordinary runs in these tests, and abctally returns 0.
  run_options null_input;
  null_input.stdin_path = "/dev/null";
  auto r = run({RUSTIK}, null_input);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.exit_code, 1);

  r = run({WORDSIFT, "/dev/null"});
  EXPECT_EQ(r.out, crlf(wordsift_report("/dev/null", "at least 5", "", "0 words found,  0 characters parsed.")));
  EXPECT_EQ(r.exit_code, 1);

  r = run({ABCTALLY, "/dev/null"});
  EXPECT_NE(r.out.find(crlf("Letter Frequency Chart for /dev/null:\nA = 0      ")), std::string::npos) << visible(r.out);
  // The indicator shows its first step even when there is not one byte to count.
  EXPECT_EQ(r.err, "|");
  EXPECT_EQ(r.exit_code, 0);
}

TEST(hostile, directories_cannot_be_opened) {
  // Linux lets a directory be opened for reading and fails only the read, with EISDIR. So rustik,
  // which is handed the open stream, reports a read error, while the other two, given the name,
  // must report a file that cannot be opened.
  run_options directory_input;
  directory_input.stdin_path = "/tmp";
  auto r = run({RUSTIK}, directory_input);
  EXPECT_EQ(r.err, "rustik: read error on standard input: Is a directory\r\n");
  EXPECT_EQ(r.exit_code, 3);
  r = run({WORDSIFT, "/tmp", "/q"});
  EXPECT_EQ(r.out, "Cannot open input file /tmp\r\n");
  EXPECT_EQ(r.exit_code, 3);
  r = run({ABCTALLY, "/tmp"});
  EXPECT_EQ(r.err, "Cannot open input file /tmp\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

// Mode 0 takes away the right to read the file, and 0755 lets other users search the folder, so
// the failure met is the file's own and not the folder's.
TEST(hostile, unreadable_file) {
  temp_dir dir;
  std::string file = dir.write("secret", "hidden words here");
  ::chmod(file.c_str(), 0);
  ::chmod(dir.path().c_str(), 0755);
  run_options options;
  if (::geteuid() == 0) {
    options.user = 65534;  // nobody: root reads any file
    // access answers for root, so the second check asks again as user 65534: a build folder closed
    // to others would make the start fail, not the read under test. A missing setpriv also gives a
    // non-zero status and skips the test.
    if (::access(WORDSIFT, X_OK) != 0 || ::system(("setpriv --reuid=65534 --regid=65534 --clear-groups test -x " +
                                                   std::string(WORDSIFT))
                                                      .c_str()) != 0)
      GTEST_SKIP() << "the built programs are not executable by an unprivileged user here";
  }
  auto r = run({WORDSIFT, file}, options);
  EXPECT_EQ(r.out, "Cannot open input file " + file + "\r\n");
  EXPECT_EQ(r.exit_code, 3);
  r = run({ABCTALLY, file}, options);
  EXPECT_EQ(r.err, "Cannot open input file " + file + "\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(hostile, fifos_are_read_to_their_end) {
  for (bool wordsift : {true, false}) {
    temp_dir dir;
    std::string fifo = dir.path() + "/feed";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing blocks until a reader opens it, so the writer needs a thread of
    // its own beside the program. If the program did not open the FIFO, the join below would wait
    // for ever.
    std::thread writer([&] {
      int fd = ::open(fifo.c_str(), O_WRONLY);
      std::string text;
      for (int i = 0; i < 5000; ++i) text += "fifo words ";
      ASSERT_EQ(::write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
      ::close(fd);
    });
    auto r = wordsift ? run({WORDSIFT, fifo, "/q", "/s", "4"}) : run({ABCTALLY, fifo});
    writer.join();
    if (wordsift) {
      // The minimum length 4 lets "fifo" count. Each repetition gives "fifo" and "words" with
      // their line ends, 6 + 7 = 13 bytes.
      EXPECT_EQ(r.out.size(), 5000u * 13) << "fifo and words, each on a line";
      EXPECT_EQ(r.exit_code, 1);
    } else {
      // Each repetition has two O's, one in either word: 2 * 5000 = 10000.
      EXPECT_NE(r.out.find("\r\nO = 10000  "), std::string::npos) << visible(r.out);
      // The input is 5000 * 11 = 55000 bytes: 55 steps, one for each 1000 bytes, and one more make
      // 56.
      EXPECT_EQ(r.err.size(), 55000u / 1000 + 1);
      EXPECT_EQ(r.exit_code, 0);
    }
  }
}

TEST(hostile, odd_file_names) {
  temp_dir dir;
  std::string deep = dir.path();
  // Five folders of 60 letters make a relative path of 304 characters, 318 with the file's name:
  // longer than the 255 bytes Linux allows a single name, though each part keeps within that.
  for (int i = 0; i < 5; ++i) deep += "/" + std::string(60, 'd');
  std::filesystem::create_directories(deep);
  const std::vector<std::string> names = {"with spaces in it.txt", "-starts-with-a-dash", "--", "?", "*",
                                          deep.substr(dir.path().size() + 1) + "/long path.txt", "\xC3\xA9t\xC3\xA9\xFF"};
  for (const std::string& name : names) {
    dir.write(name, "Hello there");
    run_options here;
    // Run from the folder, the programs get the bare names, so a leading dash really is the first
    // character of the argument.
    here.cwd = dir.path();
    auto r = run({WORDSIFT, name, "/q"}, here);
    EXPECT_EQ(r.out, "Hello there\r\n") << visible(name);
    EXPECT_EQ(r.exit_code, 1) << visible(name);
    r = run({ABCTALLY, name}, here);
    // "Hello there" has three E's, more than of any other letter, so E heads the chart.
    EXPECT_NE(r.out.find("\r\nLetter Frequency Chart for " + name + ":\r\nE = 3      "), std::string::npos)
        << visible(name) << visible(r.out);
    EXPECT_EQ(r.exit_code, 0) << visible(name);
  }
}

// A program in a folder whose path is longer than PATH_MAX (which the
// kernel does not give for /proc/self/exe) shows that path in full, in
// rustik's keyword dump and abctally's usage screen.
TEST(hostile, program_path_beyond_path_max) {
  temp_dir dir;
  const std::string folder(200, 'd');
  std::string deep = dir.path();
  std::string script = "cd '" + dir.path() + "' && for i in $(seq 30); do mkdir -p " + folder + " && cd " + folder +
                       " || exit 9; done && cp '" + RUSTIK + "' '" + ABCTALLY + "' . && ";
  for (int i = 0; i < 30; ++i) deep += "/" + folder;
  ASSERT_GT(deep.size(), 4096u);
  auto r = run({"/bin/bash", "-c", script + "./rustik /w"});
  EXPECT_EQ(r.exit_code, 2) << r.err;
  EXPECT_TRUE(r.out.starts_with("Word Dump for " + deep + "/rustik (")) << r.out.substr(0, 120);
  r = run({"/bin/bash", "-c", script + "./abctally"});
  EXPECT_EQ(r.exit_code, 1);
  // (AddressSanitizer's runtime, which cannot read the path either, warns ahead of it.)
  EXPECT_NE(r.err.find("ABCTALLY.EXE (" + deep + "/abctally)\r\n"), std::string::npos) << r.err.substr(0, 200);
}

// Output into the file being read (own_input_cases.h) is refused. Output
// that truncates the file first has nothing to meet: abctally then charts
// an empty file, into it.
std::string contents(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST(hostile, output_into_its_own_input_is_refused) {
  testing_support::expect_output_into_own_input_refused({RUSTIK, WORDSIFT, ABCTALLY});
  const std::string rustik = RUSTIK, abctally = ABCTALLY;
  const std::string text = testing_support::repeated("hello world again\n", 2000);
  temp_dir dir;
  dir.write("f", text);
  run_options here;
  here.cwd = dir.path();
  auto r = run({"/bin/bash", "-c", abctally + " f > f"}, here);
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(r.err, "|");
  EXPECT_EQ(visible(contents(dir.path() + "/f")), visible(program_cases::chart_case("empty", "f", "").out));
  // Another file, or the same one read from a pipe, is no such case.
  r = run({"/bin/bash", "-c", "cat f | " + rustik + " >> f; " + rustik + " < f > g"}, here);
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.exit_code, 1);
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool address_sanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool address_sanitizer = true;
#else
constexpr bool address_sanitizer = false;
#endif
#else
constexpr bool address_sanitizer = false;
#endif

// Short of memory (ulimit -v), each program either runs as ever or ends
// with one line and its failure code, having written nothing: it takes
// the memory for its blocks before it writes. The test finds the smallest
// limit at which each one still runs, and runs it one page below that.
TEST(hostile, too_little_memory_is_one_line_and_the_failure_code) {
  if (address_sanitizer) GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space: no ulimit -v fits it";
  temp_dir dir;
  const std::string text = testing_support::repeated("it is walking and talking, the hello world again\n", 2700);
  dir.write("t", text);
  const struct {
    std::string command;  // run with its memory limited
    int done_code, failure_code;
  } programs[] = {{std::string("cat t | (ulimit -v $LIMIT; exec ") + RUSTIK + ")", 1, 3},
                  {std::string("ulimit -v $LIMIT; exec ") + WORDSIFT + " t", 1, 3},
                  {std::string("ulimit -v $LIMIT; exec ") + ABCTALLY + " t", 0, 1}};
  for (const auto& p : programs) {
    run_options here;
    here.cwd = dir.path();
    const auto run_with = [&](long limit) {
      run_options limited = here;
      limited.env.push_back("LIMIT=" + std::to_string(limit));
      return run({"/bin/bash", "-c", p.command}, limited);
    };
    const run_result unlimited = run_with(1 << 20);
    ASSERT_EQ(unlimited.exit_code, p.done_code) << p.command;
    long runs = 1 << 20, fails = 256;  // KiB
    ASSERT_NE(run_with(fails).exit_code, p.done_code) << p.command;
    while (runs - fails > 4) {
      const long limit = (runs + fails) / 2;
      (run_with(limit).exit_code == p.done_code ? runs : fails) = limit;
    }
    const run_result enough = run_with(runs);
    EXPECT_EQ(enough.out, unlimited.out) << p.command << " at " << runs << " KiB";
    const run_result short_of_memory = run_with(runs - 4);
    EXPECT_EQ(short_of_memory.err, "Not enough memory for this program.\r\n") << p.command << " at " << runs - 4 << " KiB";
    EXPECT_EQ(short_of_memory.exit_code, p.failure_code) << p.command << " at " << runs - 4 << " KiB";
    EXPECT_EQ(short_of_memory.out, "") << p.command << " at " << runs - 4 << " KiB";
  }
}

// A name's control bytes are the user's own: into a pipe or a file they go
// exactly as typed (on a terminal they are shown as '?': names_terminal_test).
TEST(hostile, control_bytes_of_names_reach_pipes_and_files_as_typed) {
  temp_dir dir;
  // Escape sequences that hide the cursor and set red, then the bytes 01h, 07h and DEL. There is
  // no slash or NUL, so Linux takes it as a file name.
  const std::string name = "x\x1b[?25l\x1b[31m\x01\x07\x7f";
  dir.write(name, "Hello there");
  for (bool to_file : {false, true}) {
    run_options here;
    here.cwd = dir.path();
    if (to_file) here.stdout_path = dir.path() + "/out";
    // Must be called before the next run, which writes to the same file. The exact comparison for
    // the missing file also needs each run to start that file empty.
    const auto written = [&](const run_result& r) {
      if (!to_file) return r.out;
      std::ifstream in(dir.path() + "/out", std::ios::binary);
      return std::string((std::istreambuf_iterator<char>(in)), {});
    };
    auto r = run({WORDSIFT, name}, here);
    EXPECT_TRUE(written(r).starts_with("Opening file " + name + "...\r\n")) << visible(written(r));
    EXPECT_EQ(r.exit_code, 1);
    r = run({WORDSIFT, "no" + name}, here);
    EXPECT_EQ(visible(written(r)), visible("Cannot open input file no" + name + "\r\n"));
    EXPECT_EQ(r.exit_code, 3);
    r = run({ABCTALLY, name}, here);
    EXPECT_NE(written(r).find("\r\nLetter Frequency Chart for " + name + ":\r\nE = 3      "), std::string::npos)
        << visible(written(r));
    EXPECT_EQ(r.exit_code, 0);
    r = run({ABCTALLY, "no" + name}, here);
    EXPECT_EQ(visible(r.err), visible("Cannot open input file no" + name + "\r\n"));
    EXPECT_EQ(r.exit_code, 1);
  }
}

TEST(hostile, unusual_arguments) {
  auto r = run({WORDSIFT, ""});
  EXPECT_EQ(r.out, "Cannot open input file \r\n");
  EXPECT_EQ(r.exit_code, 3);
  r = run({WORDSIFT, "\xFF\xFE"});
  EXPECT_EQ(r.out, "Cannot open input file \xFF\xFE\r\n");
  // An empty name is an unopenable file to wordsift, but abctally answers with a text that begins
  // with its own name.
  r = run({ABCTALLY, ""});
  EXPECT_TRUE(r.err.starts_with("ABCTALLY.EXE (")) << visible(r.err);
  EXPECT_EQ(r.exit_code, 1);

  std::vector<std::string> many = {RUSTIK};
  // Ten thousand empty arguments and as many that hold "/w" after other characters. None may count
  // as the switch: the output stays the plain translation until a real "/W" is added, which turns
  // it into the word dump with exit code 2.
  for (int i = 0; i < 20000; ++i) many.push_back(i % 2 ? "" : "\xE9-w /w");
  run_options input;
  input.input = "it\n";
  r = run(many, input);
  EXPECT_EQ(r.out, "hit\r\n");
  EXPECT_EQ(r.exit_code, 1);
  many.push_back("/W");
  r = run(many, input);
  EXPECT_EQ(r.exit_code, 2);
  EXPECT_TRUE(r.out.starts_with("Word Dump for ")) << visible(r.out.substr(0, 80));

  temp_dir dir;
  std::vector<std::string> args = {WORDSIFT, dir.write("f", "abc abc"), "/q", "3", "/e", "/s"};
  for (int i = 0; i < 20000; ++i) args.push_back("/?");  // from the sixth on: ignored
  r = run(args);
  EXPECT_EQ(r.out, "abc\r\nabc\r\n");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(hostile, standard_error_closed) {
  temp_dir dir;
  std::string file = dir.write("f", "some words, and more words");
  // With descriptor 2 closed, the next file a program opens may be given that number, so messages
  // meant for standard error could meet the input file. Output and exit codes must stay as usual.
  run_options closed;
  closed.close_stderr = true;
  closed.input = "it\n";
  auto r = run({RUSTIK}, closed);
  EXPECT_EQ(r.out, "hit\r\n");
  EXPECT_EQ(r.exit_code, 1);
  r = run({WORDSIFT, file, "/q", "/s"}, closed);
  EXPECT_EQ(r.out, "words\r\nwords\r\n");
  EXPECT_EQ(r.exit_code, 1);
  r = run({ABCTALLY, file}, closed);
  // One O in each of "some", "words", "more" and "words".
  EXPECT_NE(r.out.find("\r\nO = 4      "), std::string::npos) << visible(r.out);
  EXPECT_EQ(r.exit_code, 0);
  // A failure with nowhere to report it still ends with its exit code.
  closed.stdout_path = "/dev/full";
  EXPECT_EQ(run({RUSTIK}, closed).exit_code, 3);
  EXPECT_EQ(run({WORDSIFT, file}, closed).exit_code, 3);
  EXPECT_EQ(run({ABCTALLY, file}, closed).exit_code, 1);
}

// A reader that closes the pipe early ends each program the system's
// default way, by SIGPIPE, and quietly: nothing on standard error but
// abctally's indicator steps. rustik and wordsift meet the closed pipe in
// the middle of their output, which is larger than a pipe holds; abctally's
// chart fits in a pipe whole, so it gets a pipe that nobody reads from the
// start.
TEST(hostile, pipe_closed_early) {
  temp_dir dir;
  std::string text;
  // 20 * 200000 = 4,000,000 bytes, far beyond the 64 KiB a Linux pipe holds by default.
  for (int i = 0; i < 200000; ++i) text += "walking and talking ";
  std::string file = dir.write("f", text);
  struct closed_pipe_case {
    std::vector<std::string> args;
    std::size_t read_first;
  };
  const closed_pipe_case cases[] = {{{RUSTIK}, 10}, {{WORDSIFT, file, "/s"}, 10}, {{ABCTALLY, file}, 0}};
  for (const closed_pipe_case& c : cases) {
    run_options options;
    options.input = text;
    options.stdout_limit = c.read_first;
    auto r = run(c.args, options);
    EXPECT_EQ(r.signal, SIGPIPE) << c.args[0];
    // A process ended by a signal has no exit code, which run gives as -1. A program that ignored
    // SIGPIPE would get a failed write instead and exit with a code of its own.
    EXPECT_EQ(r.exit_code, -1) << c.args[0];
    // True for an empty text too, so one check serves all three programs.
    EXPECT_EQ(r.err.find_first_not_of("|/-\\"), std::string::npos) << c.args[0] << ": " << visible(r.err);
  }
}

}  // namespace

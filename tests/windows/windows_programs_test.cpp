// What only the Windows programs show, run under wine: what a statically
// linked program imports, names beyond ASCII (shown in the console's code
// page, 437 here, and opened by the name as typed), and how a closed pipe,
// a full disk and a failing read end them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "program_cases.h"
#include "run.h"

namespace {

using testing_support::crlf;
using testing_support::run;
using testing_support::run_options;
using testing_support::temp_dir;
using testing_support::visible;

std::vector<std::string> under_wine(const std::string& program, std::vector<std::string> args = {}) {
  args.insert(args.begin(), {LAUNCHER, program});
  return args;
}

TEST(windows_programs, import_nothing_but_system_dlls) {
  const std::set<std::string> system_dlls = {"KERNEL32.dll", "msvcrt.dll", "SHELL32.dll"};
  for (const char* program : {RUSTIK, ABCTALLY, WORDSIFT}) {
    auto r = run({OBJDUMP, "-p", program});
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::istringstream lines(r.out);
    std::set<std::string> imported;
    for (std::string line; std::getline(lines, line);)
      if (auto at = line.find("DLL Name: "); at != std::string::npos) imported.insert(line.substr(at + 10));
    EXPECT_FALSE(imported.empty()) << program;
    for (const std::string& dll : imported) EXPECT_TRUE(system_dlls.contains(dll)) << program << " imports " << dll;
  }
}

// Typed in UTF-8 on the Linux side, as wine's locale here has it.
struct name_case {
  const char* typed;
  const char* shown;  // in code page 437
};

const name_case names[] = {
    {"caf\xC3\xA9.txt", "caf\x82.txt"},                // é is in the code page
    {"\xCE\xA9mega.txt", "\xEAmega.txt"},              // so is Ω
    {"\xE6\x97\xA5\xE6\x9C\xAC.txt", "??.txt"},        // 日本 is not: the file opens all the same
    {"a\xE2\x80\x94" "b.txt", "a?b.txt"},              // nor an em dash, nor its look-alike '-'
};

TEST(windows_programs, names_beyond_ascii_are_shown_in_the_code_page_and_opened_as_typed) {
  for (const name_case& name : names) {
    temp_dir dir;
    dir.write(name.typed, "bbbbb ddddd\n");
    run_options options;
    options.cwd = dir.path();
    auto r = run(under_wine(WORDSIFT, {name.typed, "3"}), options);
    EXPECT_TRUE(r.out.starts_with("Opening file " + std::string(name.shown) + "...\r\n")) << visible(r.out);
    EXPECT_NE(r.out.find("\r\nbbbbb ddddd\r\n"), std::string::npos) << visible(r.out);
    EXPECT_EQ(r.exit_code, 1) << name.shown;

    program_cases::program_case chart = program_cases::chart_case("chart", name.shown, "bbbbb ddddd\n");
    r = run(under_wine(ABCTALLY, {name.typed}), options);
    EXPECT_EQ(visible(r.out), visible(chart.out));
    EXPECT_EQ(r.err, chart.err);
    EXPECT_EQ(r.exit_code, 0) << name.shown;

    r = run(under_wine(WORDSIFT, {std::string("no ") + name.typed}), options);
    EXPECT_EQ(visible(r.out), visible(crlf("Cannot open input file no " + std::string(name.shown) + "\n")));
    EXPECT_EQ(r.exit_code, 3);
  }
}

// The same code a Linux shell reports for a program SIGPIPE has ended.
TEST(windows_programs, a_closed_pipe_ends_them_quietly_with_141) {
  std::string text;
  while (text.size() < (8u << 20)) text += "it is nothing, the big cat sat\n";
  temp_dir dir;
  const std::string file = dir.write("big.txt", text);
  run_options options;
  options.input = text;
  options.stdout_limit = 100;
  auto r = run(under_wine(RUSTIK), options);
  EXPECT_EQ(r.exit_code, 141);
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.err, "");
  options.input.clear();
  r = run(under_wine(WORDSIFT, {file, "3"}), options);
  EXPECT_EQ(r.exit_code, 141);
  EXPECT_EQ(r.err, "");
}

// "<program>: <what>: <the system's sentence>" as one line, without its
// full stop.
void expect_error_line(const std::string& err, const std::string& start) {
  const std::size_t at = err.find(start);
  ASSERT_NE(at, std::string::npos) << visible(err);
  const std::string reason = err.substr(at + start.size());
  ASSERT_TRUE(reason.ends_with("\r\n")) << visible(err);
  EXPECT_GT(reason.size(), 2u) << visible(err);
  EXPECT_EQ(reason.find_first_of("\r\n"), reason.size() - 2) << visible(err);
  EXPECT_NE(reason[reason.size() - 3], '.') << visible(err);
}

TEST(windows_programs, a_full_disk_is_an_error_line_and_the_failure_code) {
  temp_dir dir;
  const std::string file = dir.write("notes.txt", "the big cat sat\n");
  run_options options;
  options.input = "it is\n";
  options.stdout_path = "/dev/full";
  auto r = run(under_wine(RUSTIK), options);
  expect_error_line(r.err, "rustik: write error on standard output: ");
  EXPECT_EQ(r.exit_code, 3);
  r = run(under_wine(WORDSIFT, {file, "3"}), options);
  expect_error_line(r.err, "wordsift: write error on standard output: ");
  EXPECT_EQ(r.exit_code, 3);
  r = run(under_wine(ABCTALLY, {file}), options);
  expect_error_line(r.err, "abctally: write error on standard output: ");
  EXPECT_EQ(r.exit_code, 1);
}

TEST(windows_programs, a_failing_read_is_an_error_line_after_what_was_read) {
  temp_dir dir;
  run_options options;
  options.stdin_path = dir.path();  // a directory: reading it fails
  auto r = run(under_wine(RUSTIK), options);
  EXPECT_EQ(r.out, "");
  expect_error_line(r.err, "rustik: read error on standard input: ");
  EXPECT_EQ(r.exit_code, 3);
}

// Output appended by cmd's >> (which opens the file at its end) to the file
// being read is refused before reading, the file left as it was; cmd's >
// truncates the file first: abctally charts an empty file into it. (cmd
// itself refuses `rustik < f >> f`, a sharing violation; and under wine a
// POSIX shell's redirections reach a program as handles without a file
// identity, GetFileInformationByHandle fails on them, so they cannot be
// told apart there.) Each run under a file size limit: a program that did
// not refuse would fill the disk.
TEST(windows_programs, output_into_its_own_input_is_refused) {
  const auto windows_path = [](const std::string& program) {
    auto r = run({LAUNCHER, "winepath", "-w", std::filesystem::canonical(program).string()});
    return r.out.substr(0, r.out.find_last_not_of("\r\n") + 1);
  };
  const auto contents = [](const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  const auto by_cmd = [&](const std::string& command, const std::string& folder) {
    run_options here;
    here.cwd = folder;
    return run({"/bin/sh", "-c", "ulimit -f 16384; exec \"$0\" cmd /c \"$1\"", LAUNCHER, command}, here);
  };
  const std::string text = testing_support::repeated("hello world again\n", 2000);
  const struct {
    std::string command, err;
    int exit_code;
  } cases[] = {
      {windows_path(WORDSIFT) + " f /Q 1 >> f", "wordsift: f: input file is output file\r\n", 3},
      {windows_path(ABCTALLY) + " f >> f", "abctally: f: input file is output file\r\n", 1},
  };
  for (const auto& c : cases) {
    temp_dir dir;
    dir.write("f", text);
    auto r = by_cmd(c.command, dir.path());
    EXPECT_EQ(visible(r.err), visible(c.err)) << c.command;
    EXPECT_EQ(r.exit_code, c.exit_code) << c.command;
    EXPECT_EQ(contents(dir.path() + "/f").size(), text.size()) << c.command;
  }
  temp_dir dir;
  dir.write("f", text);
  auto r = by_cmd(windows_path(ABCTALLY) + " f > f", dir.path());
  EXPECT_EQ(r.exit_code, 0);
  EXPECT_EQ(visible(contents(dir.path() + "/f")), visible(program_cases::chart_case("empty", "f", "").out));
}

TEST(windows_programs, a_closed_standard_output_is_an_error_line) {
  run_options options;
  options.input = "it is\n";
  options.close_stdout = true;
  auto r = run(under_wine(RUSTIK), options);
  expect_error_line(r.err, "rustik: write error on standard output: ");
  EXPECT_EQ(r.exit_code, 3);
  temp_dir dir;
  r = run(under_wine(ABCTALLY, {dir.write("notes.txt", "abc")}), options);
  expect_error_line(r.err, "abctally: write error on standard output: ");
  EXPECT_EQ(r.err.find("|abctally"), std::string::npos) << visible(r.err);
  EXPECT_EQ(r.exit_code, 1);
}

}  // namespace

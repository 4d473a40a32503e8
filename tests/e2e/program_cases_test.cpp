// The shared table of end-to-end cases, run against one system's build of
// the three programs: the Linux programs themselves, or (with LAUNCHER set,
// e.g. wine) another system's programs through their launcher. Every case
// runs in a folder of its own with its input from a file, and standard
// output, standard error and the exit code are compared byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_cases.h"
#include "run.h"

#ifndef LAUNCHER
#define LAUNCHER ""
#endif
#ifndef CASES_SYSTEM
#define CASES_SYSTEM 1  // program_cases::linux_system
#endif

namespace program_cases {
// Test names show the case by its name alone.
void PrintTo(const program_case& c, std::ostream* out) { *out << c.name; }
}  // namespace program_cases

namespace {

using program_cases::program;
using program_cases::program_case;
using testing_support::run;
using testing_support::run_options;
using testing_support::visible;

constexpr unsigned system_under_test = CASES_SYSTEM;

std::string executable(program which) {
  switch (which) {
    case program::rustik: return RUSTIK;
    case program::abctally: return ABCTALLY;
    case program::wordsift: return WORDSIFT;
  }
  return "";
}

// The program's own path as the system reports it to the program.
std::string reported_path(const std::string& file) {
  std::string path = std::filesystem::canonical(file).string();
  if (system_under_test == program_cases::windows_system) {
    // wine's own winepath, through the launcher: in the programs' prefix.
    auto r = run({LAUNCHER, "winepath", "-w", path});
    path = r.out.substr(0, r.out.find_last_not_of("\r\n") + 1);
  }
  return path;
}

std::string replaced(std::string text, const std::string& program_path) {
  for (std::size_t at; (at = text.find("{PROGRAM}")) != std::string::npos;) text.replace(at, 9, program_path);
  return text;
}

class program_cases_test : public ::testing::TestWithParam<program_case> {};

TEST_P(program_cases_test, bytes_and_exit_code) {
  const program_case& c = GetParam();
  testing_support::temp_dir dir;
  const std::string folder = dir.path() + "/case";
  std::filesystem::create_directories(folder);
  for (const auto& [name, content] : c.files) {
    std::filesystem::create_directories(std::filesystem::path(folder + "/" + name).parent_path());
    std::ofstream(folder + "/" + name, std::ios::binary).write(content.data(), static_cast<std::streamsize>(content.size()));
  }
  run_options options;
  options.cwd = folder;
  options.stdin_path = dir.write("stdin", c.input);
  std::vector<std::string> argv;
  if (std::string launcher = LAUNCHER; !launcher.empty()) argv.push_back(launcher);
  argv.push_back(executable(c.which));
  argv.insert(argv.end(), c.args.begin(), c.args.end());

  auto r = run(argv, options);
  const std::string program_path = reported_path(executable(c.which));
  EXPECT_EQ(visible(program_cases::with_stamp_hidden(r.out)), visible(replaced(c.out, program_path)));
  EXPECT_EQ(visible(r.err), visible(replaced(c.err, program_path)));
  EXPECT_EQ(r.exit_code, c.exit_code);
}

std::vector<program_case> cases_here() {
  std::vector<program_case> here;
  for (const program_case& c : program_cases::all())
    if (c.systems & system_under_test) here.push_back(c);
  return here;
}

std::string case_name(const ::testing::TestParamInfo<program_case>& info) {
  const char* names[] = {"rustik", "abctally", "wordsift"};
  return std::string(names[static_cast<int>(info.param.which)]) + "_" + info.param.name;
}

INSTANTIATE_TEST_SUITE_P(table, program_cases_test, ::testing::ValuesIn(cases_here()), case_name);

}  // namespace

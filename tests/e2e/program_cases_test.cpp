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

namespace {

using program_cases::program;
using program_cases::program_case;
using program_cases::with_program_path;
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
  EXPECT_EQ(visible(program_cases::with_stamp_hidden(r.out)), visible(with_program_path(c.out, program_path)));
  EXPECT_EQ(visible(r.err), visible(with_program_path(c.err, program_path)));
  EXPECT_EQ(r.exit_code, c.exit_code);
}

INSTANTIATE_TEST_SUITE_P(table, program_cases_test, ::testing::ValuesIn(program_cases::cases_on(system_under_test)),
                         program_cases::case_name());

}  // namespace

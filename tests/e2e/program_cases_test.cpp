// The shared table of end-to-end cases, run against one system's build of
// the three programs: the Linux programs themselves, or (with LAUNCHER set,
// e.g. wine, or tools/wasi-run) another system's programs through their
// launcher. Every case
// runs in a folder of its own with its input from a file, and standard
// output, standard error and the exit code are compared byte for byte. A
// case with a fault runs the program's variant with the fault seam
// (RUSTIK_FAULTS, ...; empty where there are none, and the case is skipped).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string_view>
#include <tuple>

#include "program_cases.h"
#include "run.h"

#ifndef LAUNCHER
#define LAUNCHER ""
#endif
#ifndef CASES_SYSTEM
#define CASES_SYSTEM linux_system
#endif

namespace {

using program_cases::program;
using program_cases::program_case;
using program_cases::with_program_path;
using testing_support::run;
using testing_support::run_options;
using testing_support::visible;

// One of program_cases' systems, named: linux_system, windows_system, wasi_system.
constexpr unsigned system_under_test = program_cases::CASES_SYSTEM;

std::string executable(program which) {
  switch (which) {
    case program::rustik: return RUSTIK;
    case program::abctally: return ABCTALLY;
    case program::wordsift: return WORDSIFT;
  }
  return "";
}

std::string executable_with_fault_seam(program which) {
  switch (which) {
    case program::rustik: return RUSTIK_FAULTS;
    case program::abctally: return ABCTALLY_FAULTS;
    case program::wordsift: return WORDSIFT_FAULTS;
  }
  return "";
}

// The program's own path as the system reports it to the program.
std::string reported_path(const std::string& file) {
  // WASI tells a program nothing of its file: word 0 is what the host gave.
  if (system_under_test == program_cases::wasi_system) return file;
  std::string path = std::filesystem::canonical(file).string();
  if (system_under_test == program_cases::windows_system) {
    // wine's own winepath, through the launcher: in the programs' prefix.
    auto r = run({LAUNCHER, "winepath", "-w", path});
    path = r.out.substr(0, r.out.find_last_not_of("\r\n") + 1);
  }
  return path;
}

// Runs a case, with the extra settings in its environment; in_parts runs
// it on the variant with the fault seam, which alone takes a part size.
void check(const program_case& c, const std::vector<std::string>& settings = {}, bool in_parts = false) {
  const std::string program =
      c.needs_fault_seam() || in_parts ? executable_with_fault_seam(c.which) : executable(c.which);
  if (program.empty()) GTEST_SKIP() << program_cases::no_fault_seam;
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
  if (c.needs_fault_seam()) options.env.push_back(program_cases::fault_setting(c));
  options.env.insert(options.env.end(), settings.begin(), settings.end());
  std::vector<std::string> argv;
  if (std::string launcher = LAUNCHER; !launcher.empty()) argv.push_back(launcher);
  argv.push_back(program);
  argv.insert(argv.end(), c.args.begin(), c.args.end());

  auto r = run(argv, options);
  // wine, loaded by other tests running beside it, now and then fails to
  // start a program at all, saying so where the program's output would be:
  // no run of the program, so it is started again.
  constexpr std::string_view wine_could_not_start = "Application could not be started";
  for (int again = 0; again < 3 && r.out.starts_with(wine_could_not_start); ++again)
    r = run(argv, options);
  const std::string program_path = reported_path(program);
  EXPECT_EQ(visible(program_cases::with_stamp_hidden(r.out)), visible(with_program_path(c.out, program_path)));
  EXPECT_EQ(visible(r.err), visible(with_program_path(c.err, program_path)));
  EXPECT_EQ(r.exit_code, c.exit_code);
}

class program_cases_test : public ::testing::TestWithParam<program_case> {};

TEST_P(program_cases_test, bytes_and_exit_code) { check(GetParam()); }

// The same cases with every file cut into parts of a few bytes, on 1, 2,
// 3 and 8 threads: the same bytes, the same exit code, wherever the cuts
// fall (the faults' too).
class program_cases_in_parts : public ::testing::TestWithParam<std::tuple<program_case, unsigned>> {};

TEST_P(program_cases_in_parts, bytes_and_exit_code) {
  const auto& [c, threads] = GetParam();
  check(c, {"DOSTEXT_PART_SIZE=3", "DOSTEXT_THREADS=" + std::to_string(threads)}, true);
}

// The fault seam is in the test-only variants alone: a shipped program's
// file does not even hold the names of its variables.
TEST(fault_seam, is_in_no_shipped_program) {
  auto holds = [](const std::string& file, const std::string& text) {
    std::ifstream in(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    return !bytes.empty() && bytes.find(text) != std::string::npos;
  };
  for (program which : {program::rustik, program::abctally, program::wordsift}) {
    for (program_cases::fault f : {program_cases::fault::read, program_cases::fault::write}) {
      const std::string variable = program_cases::fault_variable(f);
      EXPECT_FALSE(holds(executable(which), variable)) << executable(which);
      if (const std::string variant = executable_with_fault_seam(which); !variant.empty()) {
        EXPECT_TRUE(holds(variant, variable)) << variant;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(table, program_cases_test, ::testing::ValuesIn(program_cases::cases_on(system_under_test)),
                         program_cases::case_name());
INSTANTIATE_TEST_SUITE_P(table, program_cases_in_parts,
                         ::testing::Combine(::testing::ValuesIn(program_cases::cases_on(system_under_test)),
                                            ::testing::Values(1u, 2u, 3u, 8u)),
                         [](const auto& info) {
                           return program_cases::test_name(std::get<0>(info.param)) + "_" +
                                  std::to_string(std::get<1>(info.param)) + "_threads";
                         });

}  // namespace

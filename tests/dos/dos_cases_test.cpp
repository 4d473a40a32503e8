// The DOS programs in DOSBox against the shared table of end-to-end cases,
// byte for byte: standard output, the exit code, and standard error on the
// screen. DOSBox runs once for all the DOS tests (dos_session.h).
//
//   DOSTEXT_DOS_PROGRAMS=build-dos DOSTEXT_DOS_TOOLS=build-dos/tests/dos dos_cases_test   (make test-dos)
#include <gtest/gtest.h>

#include <fstream>

#include "dos_session.h"
#include "run.h"

namespace {

using dos_tests::dos_session;
using dos_tests::screen;
using dos_tests::step;
using program_cases::program;
using program_cases::program_case;
using program_cases::with_program_path;
using testing_support::visible;

class dos_table : public ::testing::TestWithParam<program_case> {};

TEST_P(dos_table, output_exit_code_and_screen) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  const program_case& c = GetParam();
  if (c.needs_fault_seam() && !session.has_fault_programs()) GTEST_SKIP() << program_cases::no_fault_seam;
  const step& s = session.result(session.folder_of(c));
  ASSERT_TRUE(s.ran) << s.command_line;
  const std::string path = dos_tests::program_path(c.which, c.needs_fault_seam());
  EXPECT_EQ(visible(program_cases::with_stamp_hidden(s.out)), visible(with_program_path(c.out, path)))
      << s.command_line;
  EXPECT_EQ(s.exit_code, c.exit_code) << s.command_line;
  // Standard error, on the screen. abctally's chart clears the screen it
  // was shown on (the indicator's steps), whether or not the chart went there.
  screen expected = c.which == program::abctally && c.exit_code == 0 ? screen::showing("")
                                                                    : screen::showing(with_program_path(c.err, path));
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text()) << s.command_line;
  EXPECT_EQ(s.shown.cursor, expected.cursor) << s.command_line;
}

INSTANTIATE_TEST_SUITE_P(table, dos_table, ::testing::ValuesIn(program_cases::cases_on(program_cases::dos_system)),
                         program_cases::case_name());

// The fault seam is in the test-only variants alone: a shipped program's
// image does not even hold the names of its variables.
TEST(dos_session, the_fault_seam_is_in_no_shipped_program) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  auto image = [&](program which, bool with_fault_seam) {
    std::string path = dos_tests::program_path(which, with_fault_seam).substr(3);  // behind C:\.
    for (char& c : path) c = c == '\\' ? '/' : c;
    std::ifstream in(session.drive() / path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  for (program which : {program::rustik, program::abctally, program::wordsift}) {
    for (program_cases::fault f : {program_cases::fault::read, program_cases::fault::write}) {
      const std::string variable = program_cases::fault_variable(f);
      const std::string shipped = image(which, false);
      ASSERT_FALSE(shipped.empty());
      EXPECT_EQ(shipped.find(variable), std::string::npos) << dos_tests::program_path(which);
      if (session.has_fault_programs()) {
        EXPECT_NE(image(which, true).find(variable), std::string::npos) << dos_tests::program_path(which, true);
      }
    }
  }
}

// The batch ran every step to its end in one start of DOSBox, well within
// the time it is given (120 s): a step that waits for the keyboard, or a
// batch that starts DOSBox's work over, shows here.
TEST(dos_session, every_step_ran_in_one_quick_start) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  for (const step& s : session.steps()) EXPECT_TRUE(s.ran) << s.folder << ": " << s.command_line;
  EXPECT_LT(session.seconds(), 30.0) << "DOSBox ran every step in " << session.seconds() << " s";
}

}  // namespace

// What the DOS programs' start-up gives and asks for, in DOSBox: the memory
// their .EXE headers ask of DOS, the one line and failure code of a
// program that finds less than it asked for, FLAGS as the 386 probe leaves
// them, and a stack that outgrew its room.
#include <gtest/gtest.h>

#include <fstream>

#include "dos_rules.h"
#include "dos_session.h"
#include "run.h"

namespace dos_tests {

std::vector<step> start_steps() {
  std::vector<step> steps;
  // Each program started by DOSTEST SHORT, which leaves it more than its
  // minimum but less than it asked for at most.
  for (program which : {program::rustik, program::abctally, program::wordsift}) {
    step s = new_step("SHORT" + std::to_string(static_cast<int>(which)), {{"_STDIN.TXT", "it is\n"}}, {"cls"});
    std::string command = program_command(s, which, {"notes.txt"}, true);
    s.command_line = test_tool() + " SHORT " + s.command_line;
    s.commands.push_back(test_tool() + " SHORT " + command);
    steps.push_back(s);
  }
  // DOSTEST's own start-up is the programs': what its main finds of FLAGS,
  // started with IOPL and NT clear.
  steps.push_back(new_step("FLAGS", {}, {"cls", test_tool() + " RUN " + test_tool() + " FLAGS"}));
  // A stack past its room, in DOSTEST's runtime, the programs' own.
  steps.push_back(new_step("LEAP", {}, {"cls", test_tool() + " LEAP"}));
  steps.push_back(new_step("CLASH", {}, {"cls", test_tool() + " CLASH"}));
  return steps;
}

}  // namespace dos_tests

namespace {

using dos_tests::dos_session;
using dos_tests::screen;
using dos_tests::step;
using program_cases::program;
using testing_support::visible;

TEST(dos_start, a_program_short_of_memory_says_so_in_one_line) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  for (program which : {program::rustik, program::abctally, program::wordsift}) {
    const step& s = session.result("SHORT" + std::to_string(static_cast<int>(which)));
    ASSERT_TRUE(s.ran) << s.command_line;
    EXPECT_EQ(s.exit_code, which == program::abctally ? 1 : 3) << s.command_line;  // its failure code
    EXPECT_EQ(visible(s.out), "") << s.command_line;
    EXPECT_EQ(s.shown.rows_text(), screen::showing("Not enough memory for this program.\r\n").rows_text())
        << s.command_line;
  }
}

// Each header asks for the memory its program's data need, not for a whole
// 64 KiB data segment (nor for all there is): the rest of memory stays free.
// Its minimum is less, so that a program given too little still starts, to
// say so.
TEST(dos_start, headers_ask_for_the_programs_memory_only) {
  dos_session& session = dos_session::get();
  ASSERT_EQ(session.problem(), "");
  for (program which : {program::rustik, program::abctally, program::wordsift}) {
    const std::string name = dos_tests::program_path(which).substr(3);
    std::ifstream in(session.drive() / name, std::ios::binary);
    std::string header(28, '\0');
    in.read(header.data(), static_cast<std::streamsize>(header.size()));
    const platform::dos::exe_memory asked = platform::dos::exe_memory_of(header);
    ASSERT_NE(asked.image, 0u) << name << " has no .EXE header";
    EXPECT_LT(asked.minimum, asked.maximum) << name;
    // The data segment (SS, the word at 0Eh) starts 10h paragraphs below its
    // offset 100h, where the image's data start.
    const std::uint32_t ss = static_cast<unsigned char>(header[14]) | static_cast<unsigned char>(header[15]) << 8;
    const std::uint32_t data_end = 0x100 + (asked.image - (ss + 0x10) + asked.maximum) * 16;
    EXPECT_LT(data_end, 0xF000u) << name << ": a data segment of " << data_end << " bytes";
  }
}

TEST(dos_start, probe_for_a_386_leaves_iopl_and_nt_as_they_were) {
  const step& s = dos_session::get().result("FLAGS");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 0) << "IOPL and NT as main finds them (FLAGS bits 12 to 14, shifted down)";
}

// A frame that holds an array it never wrote takes the stack a long way
// down at once; what is written below it lands in the guard all the same,
// which is checked whole at the exit.
TEST(dos_start, stack_that_leapt_into_the_guard_ends_the_program) {
  const step& s = dos_session::get().result("LEAP");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 255);
  EXPECT_EQ(s.shown.rows_text(), screen::showing("Stack overflow\r\n").rows_text());
}

// A stack past its room and through the guard: the heap may not grow up to
// it, though the heap itself has room left.
TEST(dos_start, heap_that_would_reach_the_stack_is_refused) {
  const step& s = dos_session::get().result("CLASH");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 255);
  EXPECT_EQ(s.shown.rows_text(), screen::showing("Not enough memory for this program.\r\n").rows_text());
}

}  // namespace

// What abctally and rustik show on the PC's screen in DOSBox: abctally's
// usage screen, its open failure, its chart row by row with its colours and
// the cursor, its indicator in the corner; rustik answering typed lines; a
// program's path however it was typed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "dos_session.h"
#include "program_texts.h"
#include "run.h"

namespace dos_tests {

std::vector<step> screen_steps() {
  std::vector<step> steps;
  // abctally's usage screen and its open failure, on a screen with text on it.
  step usage = new_step("USAGE", {{"_STDIN.TXT", ""}}, {"cls", "echo left over"});
  usage.commands.push_back(program_command(usage, program::abctally, {}, false));
  steps.push_back(usage);
  step failure = new_step("NOFILE", {{"_STDIN.TXT", ""}}, {"cls", "echo left over", "echo left over"});
  failure.commands.push_back(program_command(failure, program::abctally, {"nosuch.txt"}, false));
  steps.push_back(failure);
  // The chart on the screen, started on a cell of bright yellow on blue, blinking.
  step chart = new_step("CHART", {{"_STDIN.TXT", ""}, {"notes.txt", "bbbbb ddddd\n"}}, {"cls", test_tool() + " COLOUR 9E"});
  chart.commands.push_back(program_command(chart, program::abctally, {"notes.txt"}, false));
  steps.push_back(chart);
  // The same chart with its output in a file: the indicator in the corner,
  // then the screen cleared for a chart that went elsewhere.
  step corner = new_step("CORNER", {{"_STDIN.TXT", ""}, {"notes.txt", std::string(5000, 'a')}}, {"cls"});
  corner.commands.push_back(program_command(corner, program::abctally, {"notes.txt"}, true));
  steps.push_back(corner);
  // rustik typed at: each line answered when it is entered, Ctrl-Z ends.
  step typed = new_step("TYPED", {}, {"cls", test_tool() + " KEYS it is^Mgoing^M^Z^M"});
  typed.command_line = program_path(program::rustik);
  typed.commands.push_back(typed.command_line);
  steps.push_back(typed);
  // The program's path is the full one, however it was typed: here from
  // two folders down, in lower case and without its extension.
  step started = new_step("STARTED", {{"_STDIN.TXT", ""}}, {"cls"});
  std::string name = program_path(program::rustik).substr(3);
  started.command_line = "..\\..\\" + name.substr(0, name.find('.')) + " /w";
  std::transform(started.command_line.begin(), started.command_line.end(), started.command_line.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
  started.commands.push_back(started.command_line + " <_STDIN.TXT >_STDOUT.TXT");
  steps.push_back(started);
  return steps;
}

}  // namespace dos_tests

namespace {

using dos_tests::dos_session;
using dos_tests::program_path;
using dos_tests::screen;
using dos_tests::step;
using program_cases::program;
using testing_support::visible;

const step& screen_step(const std::string& folder) {
  dos_session& session = dos_session::get();
  EXPECT_EQ(session.problem(), "");
  return session.result(folder);
}

// The step's screen shows these rows from the top and nothing else, with
// the cursor there.
void expect_shown(const step& s, const std::vector<std::string>& top_rows, std::pair<int, int> cursor) {
  screen expected;
  std::copy(top_rows.begin(), top_rows.end(), expected.text.begin());
  EXPECT_EQ(s.shown.rows_text(), expected.rows_text()) << s.command_line;
  EXPECT_EQ(s.shown.cursor, cursor) << s.command_line;
}

TEST(dos_screen, usage_screen_on_the_blanked_screen) {
  const step& s = screen_step("USAGE");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 1);
  expect_shown(s,
               {"ABCTALLY.EXE (C:\\ABCTALLY.EXE)", "Displays the letter frequency of any text file.", "", "Usage:",
                "   ABCTALLY[.EXE] filename", "", "", "Counts A to Z, either case, and ranks them by count.",
                "Rebuilt from the DOS original: see its README."},
               {1, 10});
  // Mode 3 blanks the screen in grey on black.
  EXPECT_EQ(s.shown.attributes, std::string(dos_tests::columns * dos_tests::rows, '\x07'));
}

TEST(dos_screen, open_failure_at_the_top_left_of_the_cleared_screen) {
  const step& s = screen_step("NOFILE");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 1);
  expect_shown(s, {"Cannot open input file nosuch.txt"}, {1, 2});
}

TEST(dos_screen, chart_screen_in_the_colours_under_the_cursor_blinking_off) {
  const step& s = screen_step("CHART");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 0);
  std::vector<std::string> shown = {"Letter Frequency Chart for notes.txt:"};
  for (const std::string& row : testing_support::b_and_d_rows()) shown.push_back(row);
  shown.insert(shown.end(), {"", "Processing complete."});
  expect_shown(s, shown, {1, 17});
  // The cell under the cursor was 9Eh (blinking bright yellow on blue).
  EXPECT_EQ(s.shown.attributes, std::string(dos_tests::columns * dos_tests::rows, '\x1E'));
}

TEST(dos_screen, indicator_in_the_corner_when_output_is_redirected) {
  const step& s = screen_step("CORNER");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 0);
  expect_shown(s, {}, {1, 1});
  const std::string out = s.out;
  EXPECT_TRUE(out.starts_with("Reading file, please wait....\r\nSorting letter frequency data, please wait....\r\n"
                              "Letter Frequency Chart for notes.txt:\r\nA = 5000   "))
      << visible(out);
}

TEST(dos_screen, rustik_answers_each_typed_line_at_once) {
  const step& s = screen_step("TYPED");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 1);
  // DOS echoes what is typed; each answer stands right under its line,
  // written before the next line was read. Ctrl-Z is echoed as ^Z by
  // MS-DOS, as the character itself by DOSBox.
  expect_shown(s, {"it is", "hit is", "going", "gwine", s.shown.text[4] == "^Z" ? "^Z" : "\x1A"}, {1, 6});
}

TEST(dos_screen, program_path_in_full_however_typed) {
  const step& s = screen_step("STARTED");
  ASSERT_TRUE(s.ran);
  EXPECT_EQ(s.exit_code, 2) << s.command_line;
  const std::string first_line = "Word Dump for C:\\RUSTIK.EXE (";
  EXPECT_TRUE(s.out.starts_with(first_line)) << s.command_line << "\n" << visible(s.out.substr(0, 80));
}

}  // namespace

// The Windows programs on wine's console in a real terminal (tmux, 80x25),
// where they differ from Linux by design: the program's path in Windows
// form, TERM means nothing to a Windows console, and typed input does not
// end with Ctrl-D. Everything else on the screen is tested by abctally's
// Linux terminal tests, run under wine as well.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "run.h"
#include "tmux.h"
#include "typed_lines.h"

namespace {

using testing_support::temp_dir;
using testing_support::tmux_pane;

std::string windows_path(const std::string& file) {
  auto r = testing_support::run({LAUNCHER, "winepath", "-w", std::filesystem::canonical(file).string()});
  return r.out.substr(0, r.out.find_last_not_of("\r\n") + 1);
}

TEST(windows_console, usage_screen_names_the_program_by_its_windows_path) {
  tmux_pane pane("clear; echo left over; " + std::string(ABCTALLY));
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1);
  auto screen = pane.screen();
  // A title wider than the screen (a program deep in folders) wraps onto
  // the rows below it, and the rest of the screen moves down with it.
  const std::string title = "ABCTALLY.EXE (" + windows_path(WINDOWS_TREE "/abctally.exe") + ")";
  const std::size_t title_rows = (title.size() + 79) / 80, below = title_rows - 1;
  for (std::size_t r = 0; r < title_rows; ++r) EXPECT_EQ(screen[r], title.substr(r * 80, 80)) << pane.dump();
  EXPECT_EQ(screen[1 + below], "Displays the letter frequency of any text file.") << pane.dump();
  EXPECT_EQ(screen[3 + below], "Usage:");
  EXPECT_EQ(screen[4 + below], "   ABCTALLY[.EXE] filename");
  for (std::size_t r = 9 + below; r < 25; ++r) EXPECT_EQ(screen[r], "") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 10 + static_cast<int>(below))) << pane.dump();
}

TEST(windows_console, term_makes_no_difference) {
  temp_dir dir;
  dir.write("notes.txt", "bbbbb ddddd\n");
  tmux_pane pane("echo left over; TERM=dumb " + std::string(ABCTALLY) + " notes.txt", dir.path());
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 0);
  auto screen = pane.screen();
  EXPECT_EQ(screen[0], "Letter Frequency Chart for notes.txt:") << pane.dump();
  EXPECT_EQ(screen[1], "B = 5                            N = 0") << pane.dump();
  EXPECT_EQ(screen[15], "Processing complete.") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 17)) << pane.dump();
}

// wine's console takes the terminal into raw mode once it is up; keys
// typed before would be taken by the terminal's own line editing.
bool console_is_up(const tmux_pane& pane) {
  auto r = testing_support::run({"/bin/stty", "-F", pane.tty()});
  return r.out.find("-icanon") != std::string::npos;
}

// The end of typed input is Ctrl-Z, Enter on Windows; wine's console drops
// the Ctrl-Z (measured), so the test ends with the pane. The table tests
// Ctrl-Z in the input.
TEST(windows_console, rustik_answers_each_line_as_it_is_typed) {
  tmux_pane pane(RUSTIK);
  ASSERT_TRUE(pane.wait_until([&] { return console_is_up(pane); })) << pane.dump();
  testing_support::type_lines_and_see_each_translated(pane);
}

}  // namespace

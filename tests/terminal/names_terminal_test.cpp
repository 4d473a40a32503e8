// File names with control bytes, on a real terminal (tmux, 80x25): the
// programs show each control byte of a name as '?', so that a name such as
// x ESC [?25l ESC [31m can neither hide the cursor nor recolour the
// terminal. Into files and pipes the names go as typed (hostile_test).
#include <gtest/gtest.h>

#include <filesystem>

#include "run.h"
#include "tmux.h"

namespace {

using testing_support::temp_dir;
using testing_support::tmux_pane;

// The hostile name, as the shell in the pane makes it, and as it is shown.
const std::string typed_name = "\"$(printf 'x\\033[?25l\\033[31m\\007')\"";
const std::string shown_name = "x?[?25l?[31m?";

// The terminal as the name would have changed it: the cursor hidden, and
// what follows the name in red.
bool cursor_visible(const tmux_pane& pane) { return pane.format("#{cursor_flag}") == "1"; }
bool in_its_own_colours(const tmux_pane& pane) { return pane.styled_screen().find('\x1b') == std::string::npos; }

TEST(names_terminal, abctally_shows_a_missing_name_harmless) {
  tmux_pane pane(std::string(ABCTALLY) + " " + typed_name);
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1);
  EXPECT_EQ(pane.screen()[0], "Cannot open input file " + shown_name) << pane.dump();
  EXPECT_TRUE(cursor_visible(pane));
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 2)) << pane.dump();
}

TEST(names_terminal, wordsift_shows_a_missing_name_harmless) {
  tmux_pane pane("echo; " + std::string(WORDSIFT) + " " + typed_name);
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 3);
  EXPECT_EQ(pane.screen()[1], "Cannot open input file " + shown_name) << pane.dump();
  EXPECT_TRUE(cursor_visible(pane));
}

// Only a POSIX file system holds such a name: the chart's title and
// wordsift's opening line, on Linux.
TEST(names_terminal, chart_title_and_opening_line_show_the_name_harmless) {
  temp_dir dir;
  dir.write("x\x1b[?25l\x1b[31m\x07", "bbbbb ddddd\n");
  tmux_pane chart(std::string(ABCTALLY) + " " + typed_name, dir.path());
  ASSERT_TRUE(chart.wait_for_exit()) << chart.dump();
  EXPECT_EQ(chart.exit_status(), 0);
  EXPECT_EQ(chart.screen()[0], "Letter Frequency Chart for " + shown_name + ":") << chart.dump();
  EXPECT_EQ(chart.screen()[1], "B = 5                            N = 0") << chart.dump();
  EXPECT_TRUE(cursor_visible(chart));
  EXPECT_TRUE(in_its_own_colours(chart)) << testing_support::visible(chart.styled_screen());

  tmux_pane words("clear; " + std::string(WORDSIFT) + " " + typed_name, dir.path());
  ASSERT_TRUE(words.wait_for_exit()) << words.dump();
  EXPECT_EQ(words.exit_status(), 1);
  EXPECT_EQ(words.screen()[0], "Opening file " + shown_name + "...") << words.dump();
  EXPECT_EQ(words.screen()[1], "Examining file for words of at least 5 chars.") << words.dump();
  EXPECT_TRUE(cursor_visible(words));
  EXPECT_TRUE(in_its_own_colours(words)) << testing_support::visible(words.styled_screen());
}

// The program's own path is a name like the others: run from a folder whose
// name would set the window's title, switch to the alternate screen and
// hide the cursor, abctally's usage screen and rustik's keyword dump show
// it harmless, and the terminal is as it was. A C1 CSI byte (0x9B), which
// a terminal in 8-bit mode obeys, is shown as '?' too.
TEST(names_terminal, program_path_is_shown_harmless) {
  temp_dir dir;
  const std::string folder = "x/\x1b]2;PWNED\x07\x1b[?1049h\x1b[?25l\x9b" "31m";
  const std::string shown_folder = "x/?]2;PWNED??[?1049h?[?25l?31m";
  std::filesystem::create_directories(dir.path() + "/" + folder);
  for (const char* program : {ABCTALLY, RUSTIK})
    std::filesystem::copy(program, dir.path() + "/" + folder + "/" + std::filesystem::path(program).filename().string());
  const std::string typed_folder = "\"$(printf 'x/\033]2;PWNED\007\033[?1049h\033[?25l\23331m')\"";
  const struct {
    std::string command, shown;
  } runs[] = {{"clear; " + typed_folder + "/abctally", "ABCTALLY.EXE (" + dir.path() + "/" + shown_folder + "/abctally)"},
              {"clear; " + typed_folder + "/rustik /w", "Word Dump for " + dir.path() + "/" + shown_folder + "/rustik ("}};
  for (const auto& run : runs) {
    tmux_pane pane(run.command, dir.path(), 80, 200);  // rustik's dump whole
    ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
    const auto screen = pane.screen();
    // A long path wraps: the rows read on as one line.
    EXPECT_TRUE((screen[0] + screen[1] + screen[2]).starts_with(run.shown)) << run.shown << "\n" << pane.dump();
    EXPECT_NE(pane.format("#{pane_title}"), "PWNED");
    EXPECT_EQ(pane.format("#{alternate_on}"), "0");
    EXPECT_TRUE(cursor_visible(pane));
    EXPECT_TRUE(in_its_own_colours(pane)) << testing_support::visible(pane.styled_screen());
  }
}

}  // namespace

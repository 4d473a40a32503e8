// abctally on a real 80x25 terminal (tmux): where each line stands on the
// screen, and where the indicator turns.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include "program_texts.h"
#include "run.h"
#include "tmux.h"

namespace {

using testing_support::b_and_d_rows;
using testing_support::temp_dir;
using testing_support::tmux_pane;

std::string rows_of(const std::vector<std::string>& screen, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t r = from; r <= to && r <= screen.size(); ++r) text += std::to_string(r) + "|" + screen[r - 1] + "\n";
  return text;
}

TEST(abctally_terminal, chart_screen) {
  temp_dir dir;
  dir.write("notes.txt", "bbbbb ddddd\n");
  tmux_pane pane(std::string(ABCTALLY) + " notes.txt", dir.path());
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 0);
  auto screen = pane.screen();
  ASSERT_EQ(screen.size(), 25u);
  EXPECT_EQ(screen[0], "Letter Frequency Chart for notes.txt:") << pane.dump();
  auto rows = b_and_d_rows();
  for (std::size_t r = 0; r < 13; ++r) EXPECT_EQ(screen[1 + r], rows[r]) << pane.dump();
  EXPECT_EQ(screen[14], "") << pane.dump();
  EXPECT_EQ(screen[15], "Processing complete.") << pane.dump();
  for (std::size_t r = 16; r < 25; ++r) EXPECT_EQ(screen[r], "") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 17)) << pane.dump();
}

// A command started in a pane once every byte it writes to the terminal is
// being recorded (in dir, as name.log): it waits for the go-ahead until then.
class recorded_run {
 public:
  recorded_run(const std::string& command, const temp_dir& dir, const std::string& name, int columns = 80)
      : log_(dir.path() + "/" + name + ".log"),
        pane_("while [ ! -e " + name + ".go ]; do sleep 0.02; done; " + command, dir.path(), columns) {
    pane_.record_output(log_);
    dir.write(name + ".go", "");
  }
  const tmux_pane& pane() const { return pane_; }

  // Every byte the terminal received, once the program has ended and what
  // it wrote last has been recorded; empty if that does not come.
  std::string written(const std::string& last) const {
    std::string bytes;
    if (!pane_.wait_for_exit()) return bytes;
    pane_.wait_until([&] {
      std::ifstream in(log_, std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(in), {});
      return bytes.find(last) != std::string::npos;
    });
    return bytes;
  }

 private:
  std::string log_;
  tmux_pane pane_;
};

// With TERM=dumb nothing drives the screen: not one escape byte reaches the
// terminal, and the text comes out as it would into a file, one line below
// the other, the indicator's step behind the progress message.
TEST(abctally_terminal, dumb_terminal_gets_plain_text_only) {
  temp_dir dir;
  dir.write("notes.txt", "bbbbb ddddd\n");
  recorded_run run("TERM=dumb " + std::string(ABCTALLY) + " notes.txt", dir, "dumb");
  const tmux_pane& pane = run.pane();
  std::string written = run.written("Processing complete.");
  ASSERT_NE(written.find("Processing complete."), std::string::npos) << testing_support::visible(written);
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(written.find('\x1b'), std::string::npos) << testing_support::visible(written);

  auto screen = pane.screen();
  EXPECT_EQ(screen[0], "Reading file, please wait....|") << pane.dump();
  EXPECT_EQ(screen[1], "Sorting letter frequency data, please wait....") << pane.dump();
  EXPECT_EQ(screen[2], "Letter Frequency Chart for notes.txt:") << pane.dump();
  auto rows = b_and_d_rows();
  for (std::size_t r = 0; r < 13; ++r) EXPECT_EQ(screen[3 + r], rows[r]) << pane.dump();
  EXPECT_EQ(screen[16], "") << pane.dump();
  EXPECT_EQ(screen[17], "Processing complete.") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 19)) << pane.dump();
}

// A terminal that cannot place the cursor (TERM=dumb, or no TERM at all)
// gets the indicator at the screen's pace, each step written over the last
// behind a backspace, rather than one character per chunk: 20002 chunks
// here, which would be 20002 characters.
TEST(abctally_terminal, plain_terminal_gets_the_indicator_at_the_screen_pace) {
  temp_dir dir;
  dir.write("big.txt", std::string(20'001'000, 'a'));  // the last step is the 20002nd: "/"
  const struct {
    const char* name;
    const char* start;
  } plain_terminals[] = {{"dumb", "TERM=dumb "}, {"unset", "env -u TERM "}};
  for (const auto& terminal : plain_terminals) {
    const std::string plain = terminal.name;
    recorded_run run(terminal.start + std::string(ABCTALLY) + " big.txt", dir, plain);
    const tmux_pane& pane = run.pane();
    const std::string written = run.written("Processing complete.");
    ASSERT_NE(written.find("Processing complete."), std::string::npos) << plain << ": " << pane.dump();
    EXPECT_EQ(pane.exit_status(), 0) << plain;
    EXPECT_EQ(written.find('\x1b'), std::string::npos) << plain;

    // The steps between the progress message and the line end: one, then
    // each further one behind a backspace.
    const std::string message = "Reading file, please wait....";
    ASSERT_NE(written.find(message), std::string::npos) << plain;
    const std::size_t from = written.find(message) + message.size();
    const std::string steps = written.substr(from, written.find('\r', from) - from);
    bool one_over_the_other = !steps.empty() && steps.size() % 2 == 1;
    for (std::size_t i = 1; i < steps.size(); i += 2) one_over_the_other = one_over_the_other && steps[i] == '\b';
    EXPECT_TRUE(one_over_the_other) << plain << ": " << testing_support::visible(steps.substr(0, 200));
    // At 30 a second, 300 steps would take 10 s of reading.
    EXPECT_LE(steps.size() / 2 + 1, 300u) << plain << ": " << steps.size() << " bytes of indicator";
    EXPECT_TRUE(steps.ends_with("/")) << plain << ": the last step is drawn";
    EXPECT_LT(written.size(), 4000u) << plain;

    auto screen = pane.screen();
    EXPECT_EQ(screen[0], message + "/") << plain << ": " << pane.dump();
    EXPECT_EQ(screen[1], "Sorting letter frequency data, please wait....") << plain << ": " << pane.dump();
    EXPECT_EQ(screen[2], "Letter Frequency Chart for big.txt:") << plain << ": " << pane.dump();
    EXPECT_TRUE(screen[3].starts_with("A = 20001000 ")) << plain << ": " << pane.dump();
  }
}

// The indicator's cell is the one behind the progress message. A terminal
// exactly as wide as the message has no such cell (the message ends in the
// last column): no step is drawn, where one would overwrite the message's
// last dot; one column more, and every step is drawn in that column.
TEST(abctally_terminal, indicator_only_where_its_cell_is_on_the_screen) {
  temp_dir dir;
  dir.write("big.txt", std::string(3'000'000, 'a'));
  const std::string message = "Reading file, please wait....";
  const struct {
    int columns;
    bool drawn;
  } widths[] = {{static_cast<int>(message.size()), false}, {static_cast<int>(message.size()) + 1, true}};
  for (const auto& width : widths) {
    const std::string name = "width" + std::to_string(width.columns);
    recorded_run run(std::string(ABCTALLY) + " big.txt", dir, name, width.columns);
    const std::string written = run.written("Processing complete.");
    ASSERT_NE(written.find("Processing complete."), std::string::npos) << name << ": " << run.pane().dump();
    EXPECT_EQ(run.pane().exit_status(), 0) << name;
    // From the message to the line end behind it.
    const std::size_t from = written.find(message);
    ASSERT_NE(from, std::string::npos) << testing_support::visible(written);
    const std::string reading = written.substr(from, written.find('\r', from) - from);
    const std::string cell = "\x1b[1;" + std::to_string(message.size() + 1) + "H";
    const std::string last_column = "\x1b[1;" + std::to_string(width.columns) + "H";
    if (width.drawn) {
      EXPECT_NE(reading.find(cell + "|"), std::string::npos) << name << ": " << testing_support::visible(reading);
    } else {
      EXPECT_EQ(reading, message) << name << ": " << testing_support::visible(reading);
      EXPECT_EQ(reading.find(last_column), std::string::npos) << name;
    }
  }
}

// Run in the background (`&`, by a shell with job control), abctally leaves
// the terminal to the foreground: it neither clears the screen nor, with
// `stty tostop`, stops for writing to it ("Stopped (tty output)"); the
// chart and the exit code are those of a run in the foreground.
TEST(abctally_terminal, in_the_background_the_screen_is_left_alone) {
  temp_dir dir;
  dir.write("big.txt", std::string(3'000'000, 'a'));
  for (const std::string stop : {"tostop", "-tostop"}) {
    dir.write("job.sh", "set -m\nstty " + stop + "\necho left over\n" + std::string(ABCTALLY) +
                            " big.txt > out 2>&1 &\nwait $!\necho \"rc=$?\"\n");
    tmux_pane pane("bash job.sh", dir.path());
    ASSERT_TRUE(pane.wait_for_exit()) << stop << ": " << pane.dump();
    const auto screen = pane.screen();
    EXPECT_EQ(screen[0], "left over") << stop << ": " << pane.dump();
    EXPECT_EQ(screen[1], "rc=0") << stop << ": " << pane.dump();
    std::ifstream in(dir.path() + "/out", std::ios::binary);
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    // Standard error unbuffered, standard output in blocks: the steps first, as in the foreground.
    EXPECT_TRUE(out.starts_with("|/-\\|/-\\")) << stop << ": " << testing_support::visible(out.substr(0, 80));
    EXPECT_NE(out.find("Reading file, please wait....\r\nSorting letter frequency data"), std::string::npos) << stop;
    EXPECT_NE(out.find("\r\nLetter Frequency Chart for big.txt:\r\nA = 3000000"), std::string::npos) << stop;
    EXPECT_TRUE(out.ends_with("Processing complete.\r\n")) << stop;
  }
}

TEST(abctally_terminal, long_name_wraps_the_heading) {
  temp_dir dir;
  std::string name = std::string(60, 'n') + ".txt";
  dir.write(name, "bbbbb ddddd\n");
  tmux_pane pane(std::string(ABCTALLY) + " " + name, dir.path());
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  auto screen = pane.screen();
  std::string heading = "Letter Frequency Chart for " + name + ":";
  EXPECT_EQ(screen[0], heading.substr(0, 80)) << pane.dump();
  EXPECT_EQ(screen[1], heading.substr(80)) << pane.dump();
  auto rows = b_and_d_rows();
  for (std::size_t r = 0; r < 13; ++r) EXPECT_EQ(screen[2 + r], rows[r]) << pane.dump();
  EXPECT_EQ(screen[16], "Processing complete.") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 18)) << pane.dump();
}

TEST(abctally_terminal, usage_screen_on_a_blank_screen) {
  tmux_pane pane("clear; echo left over; " + std::string(ABCTALLY));
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1);
  auto screen = pane.screen();
  EXPECT_TRUE(screen[0].starts_with("ABCTALLY.EXE (/")) << pane.dump();
  EXPECT_EQ(screen[1], "Displays the letter frequency of any text file.") << pane.dump();
  EXPECT_EQ(screen[2], "");
  EXPECT_EQ(screen[3], "Usage:");
  EXPECT_EQ(screen[4], "   ABCTALLY[.EXE] filename");
  for (std::size_t r = 9; r < 25; ++r) EXPECT_EQ(screen[r], "") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 10)) << pane.dump();
}

TEST(abctally_terminal, open_failure_at_the_top_left) {
  tmux_pane pane("echo left over; " + std::string(ABCTALLY) + " /no/such/file");
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1);
  auto screen = pane.screen();
  EXPECT_EQ(screen[0], "Cannot open input file /no/such/file") << pane.dump();
  for (std::size_t r = 1; r < 25; ++r) EXPECT_EQ(screen[r], "") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 2));
}

// With standard output closed the chart cannot be written, on a terminal as
// anywhere: the terminal the screen is driven through never stands in for
// it. The screen has been cleared for the chart; the error line is on it.
TEST(abctally_terminal, closed_standard_output_is_a_write_error) {
  temp_dir dir;
  dir.write("notes.txt", "bbbbb ddddd\n");
  tmux_pane pane("echo left over; " + std::string(ABCTALLY) + " notes.txt >&-", dir.path());
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 1) << pane.dump();
  auto screen = pane.screen();
  EXPECT_TRUE(screen[0].starts_with("abctally: write error on standard output: ")) << pane.dump();
  for (std::size_t r = 1; r < 25; ++r) EXPECT_EQ(screen[r], "") << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(1, 2)) << pane.dump();
}

// Reads from a FIFO the test holds open, so that the screen can be looked
// at in the middle of the reading.
class reading_from_a_fifo : public ::testing::Test {
 protected:
  void SetUp() override {
    fifo_ = dir_.path() + "/feed";
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void start(const std::string& command) { pane_ = std::make_unique<tmux_pane>(command, dir_.path()); }
  void feed(const std::string& text) {
    if (writer_ < 0) writer_ = ::open(fifo_.c_str(), O_WRONLY);  // waits for the program to open it
    ASSERT_EQ(::write(writer_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }
  void end_of_file() {
    ::close(writer_);
    writer_ = -1;
  }
  void TearDown() override {
    if (writer_ >= 0) ::close(writer_);
  }

  temp_dir dir_;
  std::string fifo_;
  int writer_ = -1;
  std::unique_ptr<tmux_pane> pane_;
};

TEST_F(reading_from_a_fifo, indicator_behind_the_progress_message) {
  start(std::string(ABCTALLY) + " feed");
  feed(std::string(5000, 'a'));  // five chunks: the indicator has turned once round, to "|"
  tmux_pane& pane = *pane_;
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "Reading file, please wait....|"; })) << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(31, 1));
  EXPECT_EQ(rows_of(pane.screen(), 2, 25), rows_of(std::vector<std::string>(25, ""), 2, 25));
  EXPECT_FALSE(pane.exited());
  feed(std::string(1000, 'b'));  // the sixth: "/"
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "Reading file, please wait..../"; })) << pane.dump();
  end_of_file();
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(pane.screen()[1], "A = 5000                         N = 0") << pane.dump();
  EXPECT_EQ(pane.screen()[2], "B = 1000                         O = 0") << pane.dump();
}

// A terminal made narrower than the indicator's cell no longer has it: no
// step is drawn over the (wrapped) message then, and once the terminal is
// wide enough again the steps are back in their cell.
TEST_F(reading_from_a_fifo, indicator_waits_while_the_terminal_is_too_narrow_for_its_cell) {
  start(std::string(ABCTALLY) + " feed");
  feed(std::string(5000, 'a'));  // "|"
  tmux_pane& pane = *pane_;
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "Reading file, please wait....|"; })) << pane.dump();
  ASSERT_TRUE(pane.resize(20, 25));
  feed(std::string(1040, 'b'));  // the sixth step, "/", has no cell
  ASSERT_TRUE(pane.resize(80, 25));
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "Reading file, please wait....|"; })) << pane.dump();
  feed(std::string(1000, 'c'));  // the seventh, "-", in its cell
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "Reading file, please wait....-"; })) << pane.dump();
  for (const std::string& row : pane.screen()) EXPECT_EQ(row.find('/'), std::string::npos) << pane.dump();
  end_of_file();
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 0);
  EXPECT_EQ(pane.screen()[0], "Letter Frequency Chart for feed:") << pane.dump();
}

// A run in the foreground, stopped (Ctrl-Z), sent on in the background
// (bg) and brought back (fg), with `stty tostop`: once in the background it
// draws no more, and so never stops for the terminal; back in the
// foreground it still leaves the screen as the shell left it (what the
// shell wrote meanwhile stays), and its chart and exit code are whole.
TEST_F(reading_from_a_fifo, a_job_moved_to_the_background_and_back_leaves_the_screen_alone) {
  start("PS1='$ ' bash --norc --noprofile -i");
  tmux_pane& pane = *pane_;
  pane.send_keys("stty tostop; " + std::string(ABCTALLY) + " feed > chart.txt", true);
  pane.send_keys("Enter");
  feed(std::string(5000, 'a'));  // "|", in the corner: the message went to the file
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "|"; })) << pane.dump();
  pane.send_keys("C-z");
  const auto rows_with = [&](const std::string& text) {
    int rows = 0;
    for (const std::string& row : pane.screen()) rows += row.find(text) != std::string::npos;
    return rows;
  };
  ASSERT_TRUE(pane.wait_until([&] { return rows_with("Stopped") == 1; })) << pane.dump();
  const std::string first_row = pane.screen()[0];
  pane.send_keys("bg", true);
  pane.send_keys("Enter");
  feed(std::string(1000, 'b'));  // "/", not drawn
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  pane.send_keys("jobs", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_until([&] { return rows_with("Running") + rows_with("Stopped") == 2; })) << pane.dump();
  EXPECT_EQ(rows_with("Running"), 1) << pane.dump();
  pane.send_keys("fg", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_until([&] { return pane.shows_row("$ fg"); })) << pane.dump();
  feed(std::string(1000, 'c'));  // "-", not drawn
  end_of_file();
  pane.send_keys("echo rc=$?", true);
  pane.send_keys("Enter");
  ASSERT_TRUE(pane.wait_until([&] { return pane.shows_row("rc=0"); })) << pane.dump();
  EXPECT_EQ(pane.screen()[0], first_row) << pane.dump();
  EXPECT_TRUE(first_row.starts_with("|")) << pane.dump();
  std::ifstream in(dir_.path() + "/chart.txt", std::ios::binary);
  const std::string chart((std::istreambuf_iterator<char>(in)), {});
  EXPECT_TRUE(chart.starts_with("Reading file, please wait....\r\nSorting letter frequency data, please wait....\r\n"))
      << testing_support::visible(chart.substr(0, 120));
  EXPECT_NE(chart.find("\r\nA = 5000 "), std::string::npos) << testing_support::visible(chart);
  EXPECT_NE(chart.find("\r\nC = 1000 "), std::string::npos) << testing_support::visible(chart);
}

TEST_F(reading_from_a_fifo, indicator_in_the_corner_when_output_is_redirected) {
  start(std::string(ABCTALLY) + " feed > chart.txt");
  feed(std::string(2000, 'a'));  // two chunks: "/"
  tmux_pane& pane = *pane_;
  ASSERT_TRUE(pane.wait_until([&] { return pane.screen()[0] == "/"; })) << pane.dump();
  EXPECT_EQ(pane.cursor(), std::make_pair(2, 1));
  end_of_file();
  ASSERT_TRUE(pane.wait_for_exit()) << pane.dump();
  EXPECT_EQ(pane.exit_status(), 0);
  // The chart went to the file; the screen was cleared for it all the same.
  for (const std::string& row : pane.screen()) EXPECT_EQ(row, "") << pane.dump();
}

}  // namespace

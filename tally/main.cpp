// abctally: counts the letters A to Z in a text file, with a turning
// progress indicator on a cleared screen, and charts them ranked.
//
// Exit codes: 0 the chart has been shown; 1 no file name (usage screen),
// the file cannot be opened or read, or standard output cannot be written.
#include <chrono>
#include <string>
#include <unistd.h>

#include "console.h"
#include "input.h"
#include "output.h"
#include "process.h"
#include "tally.h"

namespace {

constexpr int exit_charted = 0;
constexpr int exit_failure = 1;

// What a DOS program had for standard output and error: output written in
// blocks of 512 bytes when redirected and at once on a terminal; error at once.
struct streams {
  platform::text_output out{STDOUT_FILENO, platform::is_terminal(STDOUT_FILENO) ? platform::output_block_size : 512};
  platform::text_output err{STDERR_FILENO};
  bool out_at_once = platform::is_terminal(STDOUT_FILENO);

  void say(std::string_view text) {
    out.write(text);
    if (out_at_once) out.flush();
  }
  void complain(std::string_view text) {
    err.write(text);
    err.flush();
  }
};

// The progress indicator: one step per chunk read, drawn in the cell behind
// the progress message. A redirected standard error receives every step, as
// the original wrote them; on the screen it is drawn at most about 30 times
// a second (the first step and the last always), so that redrawing never
// slows down the reading of a huge file.
class spinner {
 public:
  spinner(platform::console& screen, platform::text_output& err, platform::cursor_position at, bool on_screen)
      : screen_(screen), err_(err), spin_col_(at.column), spin_row_(at.row), on_screen_(on_screen) {}

  // `passes` chunks have been read and counted.
  void advance_to(std::uint64_t passes) {
    reached_ = passes;
    if (passes == shown_) return;
    if (on_screen_) {
      if (shown_ == 0 || std::chrono::steady_clock::now() - last_drawn_ >= redraw_interval) draw(passes);
    } else {
      for (std::uint64_t pass = shown_ + 1; pass <= passes; ++pass) err_.put(tally::spin_char(pass));
      shown_ = passes;
    }
  }

  // Before the reading waits for slow input: the step the screen has not
  // yet shown, so that a stalled pipe shows where the reading stands.
  void catch_up() {
    if (on_screen_ && reached_ != shown_) draw(reached_);
  }

  // The last pass: its state is drawn whatever the time.
  void finish(std::uint64_t passes) {
    if (on_screen_) {
      draw(passes);
    } else {
      advance_to(passes);
      screen_.move_cursor(spin_col_, spin_row_);  // where the original left the cursor
      err_.flush();
    }
  }

 private:
  static constexpr auto redraw_interval = std::chrono::milliseconds(33);

  void draw(std::uint64_t passes) {
    screen_.move_cursor(spin_col_, spin_row_);
    err_.put(tally::spin_char(passes));
    err_.flush();
    shown_ = passes;
    last_drawn_ = std::chrono::steady_clock::now();
  }

  platform::console& screen_;
  platform::text_output& err_;
  int spin_col_, spin_row_;
  bool on_screen_;
  std::uint64_t shown_ = 0;    // the step on the screen (or written)
  std::uint64_t reached_ = 0;  // the step the reading has reached
  std::chrono::steady_clock::time_point last_drawn_{};
};

int write_failure(streams& io) {
  platform::report_failure("abctally", "write error on standard output", io.out.error());
  return exit_failure;
}

}  // namespace

int main(int argc, char** argv) {
  platform::default_broken_pipe();
  platform::console screen = platform::console::open_terminal();
  screen.set_video_mode(0x0003);  // 80 by 25 colour text: the screen is blanked

  streams io;
  // Text that reaches the screen moves its cursor.
  auto follow = [&screen](std::string_view text) { screen.shown(text); };
  if (screen.shows(STDOUT_FILENO)) io.out.watch(follow);
  if (screen.shows(STDERR_FILENO)) io.err.watch(follow);

  const std::string file_name = argc > 1 ? argv[1] : "";
  if (file_name.empty()) {
    io.complain(tally::usage_screen(platform::program_path(argv[0])));
    return exit_failure;
  }

  screen.clear_screen();
  int fd = platform::open_for_reading(file_name.c_str());
  if (fd < 0) {
    io.complain("Cannot open input file " + file_name + "\n");
    return exit_failure;
  }

  io.say("Reading file, please wait....");
  spinner spin(screen, io.err, screen.cursor(), screen.shows(STDERR_FILENO));
  platform::text_input in(fd);
  tally::letter_tally counted;
  for (;;) {
    if (!platform::input_ready(fd)) spin.catch_up();
    platform::read_result block = in.next();
    if (block.status == platform::read_status::data) {
      counted.add(block.bytes);
      spin.advance_to(counted.characters() / tally::chunk);
      continue;
    }
    if (block.status == platform::read_status::error) {
      // A chart of part of the file would look like the chart of all of it.
      io.err.flush();
      io.out.flush();  // what was written stands, as at any exit
      platform::report_failure("abctally", "error reading " + file_name, block.error);
      ::close(fd);
      return exit_failure;
    }
    break;
  }
  ::close(fd);
  spin.finish(tally::passes_for(counted.characters()));

  io.say("\nSorting letter frequency data, please wait....\n");
  tally::letter_table letters = tally::alphabet();
  tally::count_table counts = counted.counts();
  tally::rank_letters(letters, counts);
  screen.clear_screen();
  io.say(tally::chart(file_name, letters, counts));
  return io.out.flush() ? exit_charted : write_failure(io);
}

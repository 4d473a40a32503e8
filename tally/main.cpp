// abctally: counts the letters A to Z in a text file, with a turning
// progress indicator on a cleared screen, and charts them ranked.
//
// Exit codes: 0 the chart has been shown; 1 no file name (usage screen),
// the file cannot be opened or read, or standard output cannot be written.
#include <string>

#include "console.h"
#include "input.h"
#include "output.h"
#include "process.h"
#include "progress.h"
#include "tally.h"

namespace {

constexpr int exit_charted = 0;
constexpr int exit_failure = 1;

// What a DOS program had for standard output and error: output written in
// blocks of 512 bytes when redirected and at once on a terminal; error at once.
struct streams {
  bool out_at_once = platform::standard_output().is_terminal();
  platform::text_output out{platform::standard_output(), out_at_once ? platform::system::output_block_size : 512};
  platform::text_output err{platform::standard_error()};

  void say(std::string_view text) {
    out.write(text);
    if (out_at_once) out.flush();
  }
  void complain(std::string_view text) {
    err.write(text);
    err.flush();
  }
};

// The indicator's steps, where the spinner says, in the cell behind the
// progress message.
void show(const tally::spin_update& update, platform::console& screen, platform::cursor_position cell, streams& io) {
  if (update.move_cursor) screen.move_cursor(cell.column, cell.row);
  if (update.empty()) return;
  io.err.write(tally::spin_text(update));
  io.err.flush();
}

int write_failure(const streams& io) {
  platform::report_failure("abctally", "write error on standard output", io.out.error());
  return exit_failure;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::start(argc, argv);
  platform::console screen = platform::console::open();
  screen.reset();

  streams io;
  // Text that reaches the screen moves its cursor.
  if (screen.shows(platform::standard_output())) io.out.show_on(screen);
  if (screen.shows(platform::standard_error())) io.err.show_on(screen);

  const std::string file_name = arguments.size() > 1 ? arguments[1] : "";
  if (file_name.empty()) {
    io.complain(tally::usage_screen(platform::program_path(arguments[0])));
    return exit_failure;
  }

  screen.clear();
  platform::file input = platform::file::open_for_reading(file_name);
  if (!input.is_open()) {
    io.complain("Cannot open input file " + file_name + "\n");
    return exit_failure;
  }

  io.say("Reading file, please wait....");
  const platform::cursor_position spin_cell = screen.cursor();
  tally::progress_spinner spinner(screen.shows(platform::standard_error()));
  platform::text_input in(input);
  tally::letter_tally counted;
  for (;;) {
    if (!input.input_waiting()) show(spinner.catch_up(platform::milliseconds()), screen, spin_cell, io);
    platform::read_result block = in.next();
    if (block.status == platform::read_status::data) {
      counted.add(block.bytes);
      show(spinner.advance_to(counted.characters() / tally::chunk, platform::milliseconds()), screen, spin_cell, io);
      continue;
    }
    if (block.status == platform::read_status::error) {
      // A chart of part of the file would look like the chart of all of it.
      io.err.flush();
      io.out.flush();  // what was written stands, as at any exit
      platform::report_failure("abctally", "error reading " + file_name, block.error);
      return exit_failure;
    }
    break;
  }
  input.close();
  show(spinner.finish(tally::passes_for(counted.characters()), platform::milliseconds()), screen, spin_cell, io);

  io.say("\nSorting letter frequency data, please wait....\n");
  tally::letter_table letters = tally::alphabet();
  tally::count_table counts = counted.counts();
  tally::rank_letters(letters, counts);
  screen.clear();
  io.say(tally::chart(file_name, letters, counts));
  return io.out.flush() ? exit_charted : write_failure(io);
}

// abctally: counts the letters A to Z in a text file, with a turning
// progress indicator on a cleared screen, and charts them ranked.
//
// Exit codes: 0 the chart has been shown; 1 no file name (usage screen),
// the file cannot be opened or read, or standard output cannot be written.
#include <string>

#include "console.h"
#include "input.h"
#include "output.h"
#include "parts.h"
#include "process.h"
#include "progress.h"
#include "tally.h"
#include "tally_parts.h"

namespace {

constexpr int exit_charted = 0;
constexpr int exit_failure = 1;

constexpr platform::program abctally{"abctally", exit_failure};

// Redirected, standard output goes out in blocks of 512 bytes, as the DOS
// program's C runtime wrote it, so that `abctally f > log 2>&1` holds the
// indicator's steps ahead of the report.
constexpr std::size_t redirected_block = 512;

// Where the indicator turns: in its cell on the screen; on a terminal that
// cannot place the cursor, over its last step; into a file or a pipe, every
// step.
tally::indicator_on indicator_place(const platform::console& screen, const platform::stream& err) {
  if (screen.shows(err)) return tally::indicator_on::screen;
  return err.is_terminal() ? tally::indicator_on::terminal : tally::indicator_on::stream;
}

// The indicator's steps, where the spinner says, in the cell behind the
// progress message. A terminal made too narrow for that cell has it no
// more (the message is wrapped or cut there): a step drawn wherever the
// cursor stands would land on the message, so none is drawn until the
// cell is back.
void show(const tally::spin_update& update, platform::console& screen, platform::cursor_position cell,
          platform::text_output& err) {
  const bool placed = update.move_cursor && screen.move_cursor(cell.column, cell.row);
  if (update.move_cursor && !placed && screen.shows(platform::standard_error())) return;
  if (!update.empty()) err.write(tally::spin_text(update));
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::start<exit_failure>(argc, argv);
  platform::console screen = platform::console::open();
  screen.reset();

  platform::text_output out(platform::standard_output(), platform::delivery::at_once_on_terminal, redirected_block);
  platform::text_output err(platform::standard_error(), platform::delivery::at_once);
  // Text that reaches the screen moves its cursor.
  if (screen.shows(platform::standard_output())) out.show_on(screen);
  if (screen.shows(platform::standard_error())) err.show_on(screen);

  const std::string file_name = arguments.size() > 1 ? arguments[1] : "";
  if (file_name.empty()) {
    // The program's path is a name like any other: its folders are anyone's.
    err.write(tally::usage_screen(
        platform::displayable(platform::program_path(arguments[0]), platform::standard_error())));
    return exit_failure;
  }

  // The name is the user's, not the program's: on a terminal it is shown
  // with its control bytes made harmless.
  const std::string name_on_err = platform::displayable(file_name, platform::standard_error());
  screen.clear();
  platform::file input = platform::file::open_for_reading(file_name);
  if (!input.is_open()) {
    err.write("Cannot open input file " + name_on_err + "\n");
    return exit_failure;
  }

  // The progress message, written onto the file's end, would be counted.
  if (input.reads_output_of(platform::standard_output())) return abctally.fail(name_on_err + ": input file is output file");
  out.write("Reading file, please wait....");
  const platform::cursor_position spin_cell = screen.cursor();
  tally::progress_spinner spinner(indicator_place(screen, platform::standard_error()));
  tally::letter_tally counted;
  const auto read_failed = [&](platform::system::error_code error) {
    // A chart of part of the file would look like the chart of all of it.
    // What was written stands, ahead of the error line; the read error is
    // the one to report.
    static_cast<void>(out.flush());
    return abctally.fail("error reading " + name_on_err, error);
  };
  if (const auto split = platform::plan_split(input, platform::split_settings_from_environment())) {
    // A large file on several threads: the indicator steps as each part's
    // count joins the file's.
    tally::tally_part carried(counted);
    const platform::split_output steps{[](std::string_view) { return true; }, [&] {
      show(spinner.advance_to(counted.characters() / tally::characters_per_pass, platform::milliseconds()), screen, spin_cell, err);
    }};
    const platform::split_result r =
        platform::run_split(*split, carried, [] { return std::make_unique<tally::tally_part>(); }, steps);
    if (r.status == platform::read_status::error) return read_failed(r.error);
  } else {
    // Read in binary: the tally takes the bytes as text mode would deliver
    // them, and says when a Ctrl-Z has ended the text.
    platform::binary_input in(input, platform::system::file_block_size);
    for (;;) {
      if (!input.input_waiting()) show(spinner.catch_up(platform::milliseconds()), screen, spin_cell, err);
      platform::read_result block = in.next();
      if (block.status == platform::read_status::data) {
        const bool ended = counted.add_text(block.bytes);
        show(spinner.advance_to(counted.characters() / tally::characters_per_pass, platform::milliseconds()), screen, spin_cell, err);
        if (ended) break;  // nothing behind the Ctrl-Z is read
        continue;
      }
      if (block.status == platform::read_status::error) return read_failed(block.error);
      break;
    }
  }
  input.close();
  show(spinner.finish(tally::passes_for(counted.characters()), platform::milliseconds()), screen, spin_cell, err);

  out.write("\nSorting letter frequency data, please wait....\n");
  tally::letter_table letters = tally::alphabet();
  tally::count_table counts = counted.counts();
  tally::rank_letters(letters, counts);
  screen.clear();
  out.write(tally::chart(platform::displayable(file_name, platform::standard_output()), letters, counts));
  return abctally.finish(out, exit_charted);
}

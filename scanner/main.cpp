// wordsift: lists the runs of letters (and spaces) of a given length in any
// file, binary files included, with a count of words and bytes at the end.
//
// Exit codes: 1 scanned to the end, 2 help screen shown, 3 the file cannot
// be opened or read, or standard output cannot be written.
#include <string>

#include "arguments.h"
#include "input.h"
#include "output.h"
#include "process.h"
#include "parts.h"
#include "scan_parts.h"
#include "scanner.h"

namespace {

constexpr int exit_scanned = 1;
constexpr int exit_help = 2;
constexpr int exit_failure = 3;

constexpr platform::program wordsift{"wordsift", exit_failure};

int scan_file(const scanner::scan_settings& settings, platform::text_output& out) {
  // The name is the user's, not the program's: on a terminal it is shown
  // with its control bytes made harmless.
  scanner::scan_settings shown = settings;
  shown.filename = platform::displayable(settings.filename, platform::standard_output());
  platform::file input = platform::file::open_for_reading(settings.filename);
  if (!input.is_open()) {
    out.write("Cannot open input file " + shown.filename + "\n");
    return wordsift.finish(out, exit_failure);
  }
  // Words written onto the end of the file would be found again, without end;
  // said on standard error, which is not that file.
  if (input.reads_output_of(platform::standard_output()))
    return wordsift.fail(platform::displayable(settings.filename, platform::standard_error()) +
                         ": input file is output file");
  if (!settings.quiet) out.write(scanner::opening_lines(shown));
  // The scanner writes its lines with CR LF already: no second pass over them.
  scanner::word_scanner scanner(settings, std::nullopt, scanner::line_ends::crlf);
  const auto read_failed = [&](platform::system::error_code error) {
    // The words so far stand; a summary would pass the file off as scanned.
    out.write("Error reading input file " + shown.filename + ": " + platform::error_text(error) + "\n");
    return wordsift.finish(out, exit_failure);
  };
  if (const auto split = platform::plan_split(input, platform::split_settings_from_environment())) {
    scanner::scan_part carried(scanner);
    const platform::split_result r = platform::run_split(
        *split, carried, [&] { return std::make_unique<scanner::scan_part>(settings, scanner::line_ends::crlf); },
        platform::written_to(out));
    if (r.status == platform::read_status::error) return read_failed(r.error);
  } else {
    platform::binary_input in(input, platform::system::file_block_size);
    for (;;) {
      platform::read_result block = in.next();
      if (block.status == platform::read_status::data) {
        out.write_raw(scanner.push(block.bytes));
        if (out.failed()) break;
        continue;
      }
      if (block.status == platform::read_status::error) return read_failed(block.error);
      break;
    }
  }
  input.close();
  out.write_raw(scanner.finish());
  if (!settings.quiet) out.write(scanner::summary_lines(scanner));
  return wordsift.finish(out, exit_scanned);
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::start<exit_failure>(argc, argv);
  // On a terminal the words found are shown as each block is scanned.
  platform::text_output out(platform::standard_output(), platform::delivery::at_once_on_terminal);
  auto settings = scanner::parse_arguments(arguments);
  if (!settings) {
    out.write(scanner::help_screen());
    return wordsift.finish(out, exit_help);
  }
  return scan_file(*settings, out);
}

// rustik: translates standard input into rural dialect on standard output,
// or with /w prints its keyword table.
//
// Exit codes: 1 filtered to the end, 2 keyword dump written, 3 a read or
// write failure (reported on standard error).
#include <string>

#include "build_stamp.h"
#include "filter.h"
#include "filter_parts.h"
#include "input.h"
#include "keyword_dump.h"
#include "output.h"
#include "parts.h"
#include "process.h"

namespace {

constexpr int exit_filtered = 1;
constexpr int exit_dumped = 2;
constexpr int exit_failure = 3;

constexpr platform::program rustik{"rustik", exit_failure};
constexpr translator::build_stamp stamp{build_source_path, build_time, build_date};

int filter(platform::text_output& out) {
  // Translating a file onto its own end would go on until the disk is full.
  if (platform::standard_input().reads_output_of(platform::standard_output()))
    return rustik.fail("input file is output file");
  translator::translation_filter filter(translator::line_ends::crlf);  // bytes in text-mode form
  filter.reserve(platform::system::input_block_size);  // short of memory: before any output
  platform::read_result block;
  if (const auto split = platform::plan_split(platform::standard_input(), platform::split_settings_from_environment())) {
    // A large file as standard input, on several threads.
    translator::filter_part carried(filter);
    const platform::split_result r = platform::run_split(
        *split, carried, [] { return std::make_unique<translator::filter_part>(translator::line_ends::crlf); },
        platform::written_to(out));
    block.status = r.status;
    block.error = r.error;
  } else {
    platform::text_input in(platform::standard_input());
    while (!out.failed() && (block = in.next()).status == platform::read_status::data)
      out.write_raw(filter.push(block.bytes));
  }
  out.write_raw(filter.finish());  // nothing, once a write has failed
  // What was read stands translated, ahead of a read error.
  const int code = rustik.finish(out, exit_filtered);
  if (code == exit_filtered && block.status == platform::read_status::error)
    return rustik.fail("read error on standard input", block.error);
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::start<exit_failure>(argc, argv);
  // What a line typed at a terminal produces is shown before the next read.
  platform::text_output out(platform::standard_output(), platform::delivery::at_once_on_terminal);
  if (translator::dump_requested(arguments)) {
    // The program's path is a name like any other: its folders are anyone's.
    const std::string path = platform::displayable(platform::program_path(arguments[0]), platform::standard_output());
    out.write(translator::dump_keywords(path, stamp));
    return rustik.finish(out, exit_dumped);
  }
  return filter(out);
}

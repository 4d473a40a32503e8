// rustik: translates standard input into rural dialect on standard output,
// or with /w prints its keyword table.
//
// Exit codes: 1 filtered to the end, 2 keyword dump written, 3 a read or
// write failure (reported on standard error).
#include "build_stamp.h"
#include "filter.h"
#include "input.h"
#include "keyword_dump.h"
#include "keyword_table.h"
#include "output.h"
#include "process.h"

namespace {

constexpr int exit_filtered = 1;
constexpr int exit_dumped = 2;
constexpr int exit_failure = 3;

constexpr translator::build_stamp stamp{build_source_path, build_time, build_date};

int write_failure(const platform::text_output& out) {
  platform::report_failure("rustik", "write error on standard output", out.error());
  return exit_failure;
}

int filter(platform::text_output& out) {
  platform::text_input in(platform::standard_input());
  translator::translation_filter filter(translator::line_ends::crlf);  // bytes in text-mode form
  // What a line typed at a terminal produces is shown before the next read.
  const bool interactive = out.destination().is_terminal();
  for (;;) {
    platform::read_result block = in.next();
    if (block.status == platform::read_status::data) {
      out.write_raw(filter.push(block.bytes));
      if (interactive) out.flush();
      if (out.failed()) return write_failure(out);
      continue;
    }
    out.write_raw(filter.finish());
    if (!out.flush()) return write_failure(out);
    if (block.status == platform::read_status::error) {
      platform::report_failure("rustik", "read error on standard input", block.error);
      return exit_failure;
    }
    return exit_filtered;
  }
}

}  // namespace

int main(int argc, char** argv) {
  const auto arguments = platform::start(argc, argv);
  platform::text_output out(platform::standard_output());
  if (translator::dump_requested(arguments)) {
    out.write(translator::dump_keywords(platform::program_path(arguments[0]), stamp));
    return out.flush() ? exit_dumped : write_failure(out);
  }
  return filter(out);
}

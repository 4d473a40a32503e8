#include "process.h"

#include "output.h"
#include "stream.h"

namespace platform {

// The line starts on a line of its own, behind whatever was left
// unfinished where it goes: the indicator's steps on standard error, or, in
// `abctally f > log 2>&1`, the progress message on standard output.
int program::fail(std::string_view what, system::error_code error) const {
  return fail(std::string(what).append(": ").append(system::error_text(error)));
}

int program::fail(std::string_view what) const {
  stream& err = standard_error();
  const stream& out = standard_output();
  std::string line;
  if (err.line_open() || (out.line_open() && system::same_destination(out.handle(), err.handle()))) line = "\r\n";
  line.append(name_).append(": ").append(what).append("\r\n");
  err.write_all(line);
  return failure_code_;
}

// Nothing here may allocate: the line is put together in place.
void out_of_memory(int failure_code) {
  constexpr std::string_view message = "Not enough memory for this program.\r\n";
  char line[2 + message.size()] = {'\r', '\n'};
  stream& err = standard_error();
  const stream& out = standard_output();
  const bool own_line = err.line_open() || (out.line_open() && system::same_destination(out.handle(), err.handle()));
  message.copy(line + 2, message.size());
  err.write_all(own_line ? std::string_view(line, sizeof line) : message);
  system::end_process(failure_code);
}

int program::finish(text_output& out, int code) const {
  if (out.flush()) return code;
  return fail("write error on standard output", out.error());
}

}  // namespace platform

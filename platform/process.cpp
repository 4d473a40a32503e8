#include "process.h"

#include "output.h"
#include "stream.h"

namespace platform {

int program::fail(std::string_view what, system::error_code error) const {
  std::string line;
  line.append(name_).append(": ").append(what).append(": ").append(system::error_text(error)).append("\r\n");
  standard_error().write_all(line);
  return failure_code_;
}

int program::finish(text_output& out, int code) const {
  if (out.flush()) return code;
  return fail("write error on standard output", out.error());
}

}  // namespace platform

#include "process.h"

#include "stream.h"

namespace platform {

void report_failure(std::string_view program, std::string_view what, int error) {
  std::string line;
  line.append(program).append(": ").append(what).append(": ").append(error_text(error)).append("\r\n");
  standard_error().write_all(line);
}

}  // namespace platform

#include "stream.h"

#ifdef DOSTEXT_FAULT_SEAM
#include "fault_seam.h"
#endif

namespace platform {
namespace {

// Every read and write of a stream goes through these: to the system, or
// in the test-only variants of the programs through the fault seam first.
#ifdef DOSTEXT_FAULT_SEAM
using fault_seam::read;
using fault_seam::write;
#else
using system::read;
using system::write;
#endif

}  // namespace

system::transfer stream::read(std::span<char> buffer) { return platform::read(handle_, buffer.data(), buffer.size()); }

system::transfer stream::write_all(std::string_view bytes) {
  std::size_t written = 0;
  system::transfer t{};
  while (written < bytes.size() && !t.error) {
    t = platform::write(handle_, bytes.data() + written, bytes.size() - written);
    written += t.bytes;
  }
  if (written > 0) line_open_ = bytes[written - 1] != '\n';
  return {written, t.error};
}

stream& standard_input() {
  static stream in(system::standard_handle(system::standard_stream::input));
  return in;
}

stream& standard_output() {
  static stream out(system::standard_handle(system::standard_stream::output));
  return out;
}

stream& standard_error() {
  static stream err(system::standard_handle(system::standard_stream::error));
  return err;
}

file file::open_for_reading(const std::string& path) {
  system::error_code error;
  system::handle h = system::open_for_reading(path.c_str(), error);
  return file(h, error);
}

void file::close() {
  if (handle_ != system::no_handle) system::close(handle_);
  handle_ = system::no_handle;
}

}  // namespace platform

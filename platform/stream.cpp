#include "stream.h"

namespace platform {

system::transfer stream::write_all(std::string_view bytes) {
  std::size_t written = 0;
  system::transfer t{};
  while (written < bytes.size() && t.error == 0) {
    t = system::write(handle_, bytes.data() + written, bytes.size() - written);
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
  int error = 0;
  system::handle h = system::open_for_reading(path.c_str(), error);
  return file(h, error);
}

void file::close() {
  if (handle_ != system::no_handle) system::close(handle_);
  handle_ = system::no_handle;
}

}  // namespace platform

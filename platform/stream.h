// The programs' view of the system's streams: the three standard streams
// and files opened for reading, as byte streams with one write loop and the
// system's errors. Text mode and buffering sit on top (input.h, output.h).
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "system.h"

namespace platform {

class stream {
 public:
  explicit stream(system::handle h) : handle_(h), never_waits_(system::never_waits(h)) {}

  // The next bytes, as system::read gives them.
  system::transfer read(std::span<char> buffer);

  // Writes every byte, or stops at the first failure: bytes says how many
  // were written, error why it stopped.
  system::transfer write_all(std::string_view bytes);

  // Asked before every block of a long read: a file never waits, as the
  // stream knows from the start, and the system need not be asked.
  bool input_waiting() const { return never_waits_ || system::input_waiting(handle_); }
  bool is_terminal() const { return system::is_terminal(handle_); }
  bool interprets_escapes() const { return system::interprets_escapes(handle_); }
  system::handle handle() const { return handle_; }
  // True when what is written to out would come back through this stream
  // (system::reads_own_output).
  bool reads_output_of(const stream& out) const { return system::reads_own_output(handle_, out.handle_); }

  // True when the last byte written was no line feed: a line stands
  // unfinished where the stream goes.
  bool line_open() const { return line_open_; }
  // The line has been ended by other means (the screen it shows on cleared).
  void line_ended() { line_open_ = false; }

 protected:
  system::handle handle_;
  bool never_waits_;
  bool line_open_ = false;
};

stream& standard_input();
stream& standard_output();
stream& standard_error();

// A file opened for reading, closed when it goes.
class file : public stream {
 public:
  // Check is_open(); error() says why it is not.
  static file open_for_reading(const std::string& path);

  file(file&& other) noexcept : stream(other), error_(other.error_) { other.handle_ = system::no_handle; }
  file& operator=(file&&) = delete;
  ~file() { close(); }

  bool is_open() const { return handle_ != system::no_handle; }
  system::error_code error() const { return error_; }
  void close();

 private:
  file(system::handle h, system::error_code error) : stream(h), error_(error) {}
  system::error_code error_;
};

// The system's words for an error code.
inline std::string error_text(system::error_code error) { return system::error_text(error); }

}  // namespace platform

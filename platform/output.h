// Text-mode output over a stream: every line feed goes out as CR LF, every
// other byte (a lone CR too) as it is. Bytes are gathered in a buffer and
// written in whole blocks of the chosen size; callers that write to a
// terminal flush whenever what they have written should be seen.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "stream.h"

namespace platform {

class console;

// Copies text to out with every LF written as CR LF; returns the bytes
// written. out must have room for twice the text and 32 bytes more.
std::size_t expand_line_feeds(std::string_view text, char* out);

class text_output {
 public:
  explicit text_output(stream& to, std::size_t block_size = system::output_block_size);
  text_output(const text_output&) = delete;
  text_output& operator=(const text_output&) = delete;

  // Appends text, LF written as CR LF. After a failed write, output is discarded.
  void write(std::string_view text);
  void put(char c) { write(std::string_view(&c, 1)); }
  // Appends bytes that are already in text-mode form (each LF behind its
  // CR), exactly as they are. Pieces of half a block or more go out at once
  // when nothing is waiting in the buffer; smaller ones are gathered into
  // whole blocks.
  void write_raw(std::string_view bytes);

  // Writes out whatever is buffered. False once any write has failed.
  bool flush();

  // What this stream writes appears on that screen, whose cursor follows it.
  void show_on(console& screen) { screen_ = &screen; }

  bool failed() const { return error_ != 0; }
  int error() const { return error_; }  // the system's code for the first failed write
  stream& destination() const { return to_; }

 private:
  void write_out(const char* data, std::size_t size);

  stream& to_;
  std::size_t block_size_;
  std::vector<char> buffer_;
  std::size_t used_ = 0;
  int error_ = 0;
  console* screen_ = nullptr;
};

}  // namespace platform

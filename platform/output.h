// Text-mode output over a stream: every line feed goes out as CR LF, every
// other byte (a lone CR too) as it is. Bytes are gathered in a buffer and
// written in whole blocks of the chosen size, or at the end of each write
// where the delivery says so.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "portable/byte_buffer.h"
#include "stream.h"

namespace platform {

class console;

// Copies text to out with every LF written as CR LF; returns the bytes
// written. out must have room for twice the text and 32 bytes more.
std::size_t expand_line_feeds(std::string_view text, char* out);

// Text that is not the program's own (a file's name, as typed) ready to be
// written to `to`: where that is a terminal that interprets escape
// sequences, each control byte (0x00 to 0x1F, 0x7F, and the C1 controls
// where the terminal may take them: output.cpp) becomes '?', as ls shows
// them, so that a name cannot hide the cursor or recolour the terminal;
// into a file or a pipe it goes exactly as it is. The program's own path
// is treated the same way: its folders' names are anyone's.
std::string displayable(std::string_view text, const stream& to);

// When what is written goes out: in whole blocks (the rest when flushed),
// or at the end of every write, always or only when the destination is a
// terminal, where someone watches it (typed lines answered at once, a
// message standing before the work it announces).
enum class delivery { in_blocks, at_once_on_terminal, at_once };

class text_output {
 public:
  explicit text_output(stream& to, std::size_t block_size = system::output_block_size)
      : text_output(to, delivery::in_blocks, block_size) {}
  text_output(stream& to, delivery when, std::size_t block_size = system::output_block_size);
  text_output(const text_output&) = delete;
  text_output& operator=(const text_output&) = delete;
  // What is still buffered is written out, as a C runtime writes its last
  // block at a normal exit, so that no way out of a program loses output.
  // A failure of that write can no longer reach the exit code: a program
  // that reports success flushes first and checks.
  ~text_output();

  // Appends text, LF written as CR LF. After a failed write, output is discarded.
  void write(std::string_view text);
  // Appends bytes that are already in text-mode form (each LF behind its
  // CR), exactly as they are. Pieces of half a block or more go out at once
  // when nothing is waiting in the buffer; smaller ones are gathered into
  // whole blocks.
  void write_raw(std::string_view bytes);

  // Writes out whatever is buffered. False once any write has failed.
  [[nodiscard]] bool flush();

  // What this stream writes appears on that screen, whose cursor follows
  // it; the screen outlives the stream.
  void show_on(console& screen) { screen_ = &screen; }

  bool failed() const { return static_cast<bool>(error_); }
  system::error_code error() const { return error_; }  // of the first failed write

 private:
  void write_buffered();
  void write_out(const char* data, std::size_t size);

  stream& to_;
  std::size_t block_size_;
  bool at_once_;
  byte_buffer buffer_;
  std::size_t used_ = 0;
  system::error_code error_;
  console* screen_ = nullptr;
};

}  // namespace platform

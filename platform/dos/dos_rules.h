// The DOS primitives' own rules, apart from the interrupts that carry them
// out, so that the host's unit tests check them too: the command tail split
// into words, the program's path behind the environment block, the texts of
// DOS error codes, the BIOS clock, the video BIOS's way of counting cursor
// positions and colours, what an .EXE header asks of memory, and the heap
// that operator new draws on.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "system.h"

namespace platform::dos {

using system::cursor_position;

// --- the command line ------------------------------------------------------

// What DOS leaves in the PSP at 80h: a length byte, then at most 127 bytes
// of the command tail, ended by a CR.
inline constexpr std::size_t tail_limit = 127;
inline constexpr std::size_t path_limit = 255;  // of the program path kept as word 0
// A tail of 127 bytes holds at most 64 words (a byte and a blank each).
inline constexpr std::size_t most_words = 1 + 64;

// The words a program works on, as a C runtime's argv: word 0 the program,
// then the words of the command tail, each ended by a zero byte.
struct command_line {
  command_line() = default;
  command_line(const command_line&) = delete;  // words point into text
  command_line& operator=(const command_line&) = delete;

  std::array<char, path_limit + 1 + tail_limit + most_words> text{};
  std::array<const char*, most_words + 1> words{};  // a null pointer behind the last
  std::size_t count = 0;
};

// Fills line with the program (cut to path_limit) and the words of the
// tail. The tail ends at tail_limit bytes or at its first CR. Blanks
// (spaces and tabs) separate words; a double quote opens or closes a
// stretch in which blanks belong to the word, and is itself dropped, so
// `""` is an empty word and `a"b c"d` the one word `ab cd`.
void split_command_line(std::string_view program, std::string_view tail, command_line& line);

// --- the program's path ----------------------------------------------------

// The environment block is a row of zero-ended "NAME=value" strings, ended
// by an empty one; behind it DOS 3 and later put a 16-bit count of strings
// that follow (1) and the program's full path, zero-ended. byte_at(i) gives
// byte i of the block; nothing at or beyond limit is read. Empty when the
// block holds no path.
template <typename ByteAt>
std::string program_path_in_environment(ByteAt byte_at, std::size_t limit) {
  std::size_t i = 0;
  while (i < limit && byte_at(i) != 0) {  // a string, up to its zero
    while (i < limit && byte_at(i) != 0) ++i;
    ++i;
  }
  // i is at the empty string's zero; the count and the path follow.
  if (i + 3 >= limit) return {};
  unsigned count = byte_at(i + 1) | byte_at(i + 2) << 8;
  if (count == 0) return {};
  std::string path;
  for (std::size_t at = i + 3; at < limit && byte_at(at) != 0; ++at) path += static_cast<char>(byte_at(at));
  return path;
}

// The value of the variable name in the same block, if it is set. DOS
// keeps the names as SET wrote them, in upper case; name is compared as it
// is.
template <typename ByteAt>
std::optional<std::string> environment_value(ByteAt byte_at, std::size_t limit, std::string_view name) {
  for (std::size_t i = 0; i < limit && byte_at(i) != 0;) {
    std::string entry;  // one "NAME=value" string
    for (; i < limit && byte_at(i) != 0; ++i) entry += static_cast<char>(byte_at(i));
    ++i;
    if (entry.size() > name.size() && entry.compare(0, name.size(), name) == 0 && entry[name.size()] == '=')
      return entry.substr(name.size() + 1);
  }
  return std::nullopt;
}

// --- errors ----------------------------------------------------------------

// DOS has no code for a full disk on a write: the write just moves fewer
// bytes. That case is given the extended error code for it, 27h.
inline constexpr int disk_full = 0x27;
// What a directory opened for reading is reported as (Access denied).
inline constexpr int access_denied = 5;
// A device that failed to write, or to read.
inline constexpr int write_fault = 0x1D, read_fault = 0x1E;

// The short message for a DOS error code ("File not found"), or "DOS error
// N" for a code without one.
std::string error_text(int error);

// --- the clock -------------------------------------------------------------

// The BIOS counts timer ticks (65536 per 1193182 s, about 54.925 ms) since
// midnight, and starts again at 0 at the day's 1573040th tick.
inline constexpr std::uint32_t ticks_per_day = 0x1800B0;

// Milliseconds from the first reading, that never go back: a reading below
// the last one means that midnight has passed (once; a program that waits
// through a whole day unread loses that day, which a progress indicator
// does not notice).
class tick_clock {
 public:
  std::uint64_t milliseconds(std::uint32_t ticks) {
    if (!started_) {
      first_ = last_ = ticks;
      started_ = true;
    }
    if (ticks < last_) days_ += 1;
    last_ = ticks;
    std::uint64_t elapsed = days_ * ticks_per_day + ticks - first_;
    return elapsed * 14061 >> 8;  // 54.9258 ms a tick: exact to 7 parts in a million
  }

 private:
  bool started_ = false;
  std::uint32_t first_ = 0, last_ = 0;
  std::uint64_t days_ = 0;
};

// --- the video BIOS --------------------------------------------------------

// Mode 3: 80 columns by 25 rows of colour text.
inline constexpr int screen_columns = 80;
inline constexpr int screen_rows = 25;

// The colours the screen is cleared with: those of the cell under the
// cursor when the program started, with the blinking bit (7) cleared.
constexpr std::uint8_t clear_attribute(std::uint8_t under_cursor) { return under_cursor & 0x7F; }

constexpr bool on_screen(int column, int row) {
  return column >= 1 && column <= screen_columns && row >= 1 && row <= screen_rows;
}

// The BIOS counts rows and columns from 0, the row in the high byte (DH)
// and the column in the low one (DL); ours count from 1.
constexpr std::uint16_t bios_position(cursor_position p) {
  return static_cast<std::uint16_t>((p.row - 1) << 8 | (p.column - 1));
}

constexpr cursor_position from_bios(std::uint16_t dx) { return {(dx & 0xFF) + 1, (dx >> 8) + 1}; }

// The scroll that clears the screen: the window from the top-left corner
// (CX) to the bottom-right one (DX).
inline constexpr std::uint16_t window_top_left = bios_position({1, 1});
inline constexpr std::uint16_t window_bottom_right = bios_position({screen_columns, screen_rows});

// --- the .EXE header ------------------------------------------------------

// What an .EXE's header asks of memory, in paragraphs of 16 bytes: the image
// that DOS loads from the file behind the header, and the memory beyond it,
// at least and at most. DOS loads the program where at least the image and
// the minimum fit, giving it the maximum when it can.
struct exe_memory {
  std::uint32_t image = 0;  // 0: no .EXE header
  std::uint16_t minimum = 0, maximum = 0;
};

// From the header's first 14 bytes.
constexpr exe_memory exe_memory_of(std::string_view header) {
  if (header.size() < 14 || header.substr(0, 2) != "MZ") return {};
  auto word = [&](std::size_t at) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(header[at]) |
                                      static_cast<unsigned char>(header[at + 1]) << 8);
  };
  const std::uint32_t last_page = word(2), pages = word(4), header_paragraphs = word(8);
  // A last page of 0 bytes is a full one.
  const std::uint32_t file_size = pages * 512 - (last_page == 0 ? 0 : 512 - last_page);
  return {(file_size - header_paragraphs * 16 + 15) / 16, word(10), word(12)};
}

// --- the heap --------------------------------------------------------------

// Blocks lie one after the other from the start of the memory up to top;
// each starts with a header holding its size, header included, a multiple
// of 4, and bit 0 set while it is in use. A request takes the first free
// run of blocks that is large enough (free neighbours are merged on the
// way), else the room above top; a freed block at the top lowers top. The
// programs hold a few dozen blocks at most, so a walk over all of them is
// cheap, and a vector that grows leaves room that a later one can take.
class block_heap {
 public:
  // The memory from begin to end, begin aligned to 4.
  constexpr block_heap(char* begin, char* end) : begin_(begin), end_(end), top_(begin), peak_(begin) {}

  // size bytes aligned to 4, or nullptr when there is no room for them.
  void* allocate(std::size_t size);
  // p from allocate, or nullptr.
  void release(void* p);

  // The first byte above every block.
  const char* top() const { return top_; }
  // The most the blocks have taken at once, headers included.
  std::size_t peak() const { return static_cast<std::size_t>(peak_ - begin_); }

 private:
  char* begin_;
  char* end_;
  char* top_;   // the first byte no block holds
  char* peak_;  // the highest top so far
};

}  // namespace platform::dos

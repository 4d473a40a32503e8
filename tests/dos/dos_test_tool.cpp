// A test-only DOS program, DOSTEST.EXE, that the DOSBox tests run beside
// the programs under test:
//   DOSTEST SCREEN FILE  writes the text screen (B800h:0000h, 80x25 cells of
//                        character and attribute, 4000 bytes), then the
//                        cursor's column and row (counted from 0) to FILE
//   DOSTEST COLOUR hh    gives the cell under the cursor the attribute hh
//                        (hex), the colours a program then starts on
//   DOSTEST KEYS text    puts text in the keyboard buffer, as if typed (^M
//                        for Enter, ^Z for Ctrl-Z; at most 15 keys)
// Exit code 0, or 2 for a command it does not know, 3 when FILE cannot be
// written.
#include <cstdint>
#include <string_view>

#include "interrupts.h"

namespace {

using platform::dos::dos_call;
using platform::dos::far_read8;
using platform::dos::near_offset;

constexpr std::uint16_t screen_size = 80 * 25 * 2;

int hex_digit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

int copy_screen(const char* file) {
  static char image[screen_size + 2];
  for (std::uint16_t i = 0; i < screen_size; ++i) image[i] = static_cast<char>(far_read8(0xB800, i));
  std::uint16_t cursor = platform::dos::video_call({.ax = 0x0300, .bx = 0}).dx;
  image[screen_size] = static_cast<char>(cursor & 0xFF);
  image[screen_size + 1] = static_cast<char>(cursor >> 8);
  auto created = dos_call({.ax = 0x3C00, .cx = 0, .dx = near_offset(file)});
  if (created.carry) return 3;
  auto written = dos_call({.ax = 0x4000, .bx = created.ax, .cx = sizeof image, .dx = near_offset(image)});
  dos_call({.ax = 0x3E00, .bx = created.ax});
  return written.carry || written.ax != sizeof image ? 3 : 0;
}

// Service 09h writes the character and attribute at the cursor, which stays.
int colour(std::string_view hex) {
  int high = hex.size() == 2 ? hex_digit(hex[0]) : -1, low = hex.size() == 2 ? hex_digit(hex[1]) : -1;
  if (high < 0 || low < 0) return 2;
  std::uint16_t cell = platform::dos::video_call({.ax = 0x0800, .bx = 0}).ax;
  platform::dos::video_call({.ax = static_cast<std::uint16_t>(0x0900 | (cell & 0xFF)),
                             .bx = static_cast<std::uint16_t>(high << 4 | low), .cx = 1});
  return 0;
}

// Keyboard service 05h stores a key (CH scan code, CL character).
int keys(std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    std::uint16_t key = static_cast<unsigned char>(text[i]);
    if (text[i] == '^' && i + 1 < text.size() && (text[i + 1] == 'M' || text[i + 1] == 'Z')) {
      key = text[++i] == 'M' ? 0x1C0D : 0x2C1A;
    }
    std::uint32_t ax = 0x0500, cx = key;
    asm volatile("int $0x16" : "+a"(ax), "+c"(cx) : : "ebx", "edx", "esi", "edi", "memory", "cc");
    if ((ax & 0xFF) != 0) return 3;  // the buffer is full
  }
  return 0;
}

}  // namespace

int main(int, char**) {
  const std::uint16_t psp = platform::dos::psp_segment();
  static char tail[128];
  std::uint16_t length = far_read8(psp, 0x80);
  if (length > 126) length = 126;
  for (std::uint16_t i = 0; i < length; ++i) tail[i] = static_cast<char>(far_read8(psp, static_cast<std::uint16_t>(0x81 + i)));
  std::string_view line(tail, length);
  line.remove_prefix(line.find_first_not_of(' ') == std::string_view::npos ? line.size() : line.find_first_not_of(' '));
  std::size_t blank = line.find(' ');
  std::string_view command = line.substr(0, blank);
  std::string_view rest = blank == std::string_view::npos ? std::string_view() : line.substr(blank + 1);
  if (command == "SCREEN" && !rest.empty()) {
    tail[rest.data() - tail + rest.size()] = '\0';  // the file name as a C string
    return copy_screen(rest.data());
  }
  if (command == "COLOUR") return colour(rest);
  if (command == "KEYS") return keys(rest);
  return 2;
}

// A test-only DOS program, DOSTEST.EXE, that the DOSBox tests run beside
// the programs under test:
//   DOSTEST SCREEN FILE  writes the text screen (B800h:0000h, 80x25 cells of
//                        character and attribute, 4000 bytes), then the
//                        cursor's column and row (counted from 0) to FILE
//   DOSTEST COLOUR hh    gives the cell under the cursor the attribute hh
//                        (hex), the colours a program then starts on
//   DOSTEST KEYS text    puts text in the keyboard buffer, as if typed (^M
//                        for Enter, ^Z for Ctrl-Z; at most 15 keys)
//   DOSTEST RUN PROG [arguments]
//                        runs PROG (service 4Bh) on the same standard
//                        handles, with IOPL and NT (FLAGS bits 12 to 14)
//                        clear; exit code the program's
//   DOSTEST SHORT PROG.EXE [arguments]
//                        the same, once it has taken memory (service 48h)
//                        so that the .EXE finds less than its header's
//                        maximum but more than its minimum
//   DOSTEST FLAGS        exit code FLAGS bits 12 to 14 as main finds them,
//                        shifted down
//   DOSTEST LEAP         a call made with the stack taken at once 312 bytes
//                        past its room, into the guard below it: the
//                        runtime must end DOSTEST at its exit (exit code 0
//                        if it does not)
//   DOSTEST CLASH        operator new called with the stack taken down to
//                        just above the heap's top: the runtime must refuse
//                        it (exit code 0 if it does not)
// Exit code 0, or 2 for a command it does not know, 3 when FILE cannot be
// written, 4 when PROG.EXE cannot be read or run.
#include <cstdint>
#include <string_view>

#include "dos_rules.h"
#include "interrupts.h"

namespace {

using platform::dos::dos_call;
using platform::dos::far_read16;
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

// Where a program run by service 4Bh returns to: DOS 2 kept nothing of the
// caller's registers, SS:SP included, so they are kept in the code segment,
// the one that CS still reaches (real mode writes there as anywhere).
asm(R"(
  .section .text.dostest_saved, "ax", @progbits
dostest_saved_esp:
  .long 0
dostest_saved_ss:
  .word 0
  .text
)");

std::uint16_t data_segment() {
  std::uint16_t ds;
  asm("movw %%ds, %0" : "=r"(ds));
  return ds;
}

// PROG.EXE's header: what it asks of memory (zero image when unreadable).
platform::dos::exe_memory header_of(const char* path) {
  static char header[28];
  auto opened = dos_call({.ax = 0x3D00, .dx = near_offset(path)});
  if (opened.carry) return {};
  auto read = dos_call({.ax = 0x3F00, .bx = opened.ax, .cx = sizeof header, .dx = near_offset(header)});
  dos_call({.ax = 0x3E00, .bx = opened.ax});
  if (read.carry) return {};
  return platform::dos::exe_memory_of(std::string_view(header, read.ax));
}

// "PROG.EXE [arguments]": the program's path as a C string, and its
// command tail (with its leading blank).
struct program_line {
  const char* path;
  std::string_view arguments;
};

program_line program_of(std::string_view command) {
  static char path[128];
  std::size_t blank = command.find(' ');
  std::string_view name = command.substr(0, blank).substr(0, sizeof path - 1);
  for (std::size_t i = 0; i < name.size(); ++i) path[i] = name[i];
  path[name.size()] = '\0';
  return {path, blank == std::string_view::npos ? std::string_view() : command.substr(blank)};
}

// Runs the program, its FLAGS bits 12 to 14 (IOPL and NT) clear, as DOS on
// a PC starts a program in real mode (DOSBox's shell starts them set, and
// passes on the caller's); its exit code, or 4 when DOS cannot start it.
int run_program(program_line program) {
  std::string_view arguments = program.arguments;
  const std::uint16_t psp = platform::dos::psp_segment();
  static char tail[128];  // the PSP's form: length, text, CR
  if (arguments.size() > 126) arguments = arguments.substr(0, 126);
  tail[0] = static_cast<char>(arguments.size());
  for (std::size_t i = 0; i < arguments.size(); ++i) tail[1 + i] = arguments[i];
  tail[1 + arguments.size()] = '\r';
  // Service 4Bh's parameter block: a copy of this environment, the tail,
  // and this PSP's two file control blocks.
  static std::uint16_t block[7];
  block[0] = 0;
  block[1] = near_offset(tail);
  block[2] = data_segment();
  block[3] = 0x5C;
  block[4] = psp;
  block[5] = 0x6C;
  block[6] = psp;
  std::uint32_t ax = 0x4B00, bx = near_offset(block), dx = near_offset(program.path);
  bool carry;
  asm volatile(
      "pushl %%ebp\n\tpushw %%ds\n\tpushw %%es\n\t"
      "pushfl\n\tandl $0xFFFF8FFF, (%%esp)\n\tpopfl\n\t"
      "movl %%esp, %%cs:dostest_saved_esp\n\tmovw %%ss, %%cs:dostest_saved_ss\n\t"
      "int $0x21\n\t"
      "movw %%cs:dostest_saved_ss, %%ss\n\tmovl %%cs:dostest_saved_esp, %%esp\n\t"
      "popw %%es\n\tpopw %%ds\n\tpopl %%ebp"
      : "+a"(ax), "+b"(bx), "+d"(dx), "=@ccc"(carry)
      :
      : "ecx", "esi", "edi", "memory", "cc");
  if (carry) return 4;
  return dos_call({.ax = 0x4D00}).ax & 0xFF;
}

// Leaves free what the program needs to be loaded, half of what it may
// take beyond that, and room for its copy of the environment.
int run_short_of_memory(program_line program) {
  const platform::dos::exe_memory asked = header_of(program.path);
  if (asked.image == 0) return 4;
  const std::uint16_t environment = far_read16(platform::dos::psp_segment(), 0x2C);
  // A block's size is the word at 03h of its arena header, the paragraph below it.
  const std::uint32_t environment_size = far_read16(static_cast<std::uint16_t>(environment - 1), 3) + 8;
  const std::uint32_t left = environment_size + 1 + asked.image + asked.minimum + (asked.maximum - asked.minimum) / 2 + 1;
  auto largest = dos_call({.ax = 0x4800, .bx = 0xFFFF});  // fails, giving the largest block's size
  if (largest.bx > left) dos_call({.ax = 0x4800, .bx = static_cast<std::uint16_t>(largest.bx - left)});
  return run_program(program);
}

// From the linker script (exe.ld).
extern "C" char dos_heap_start[], dos_heap_end[];

// Takes the stack down to `to` at once, writing nothing on the way, as a
// frame that holds an array it never wrote does; then calls next, whose
// return address and frame land just below `to`.
[[gnu::noinline]] int call_below(char* to, int (*next)()) {
  char* sp;
  asm volatile("movl %%esp, %0" : "=r"(sp));
  void* gap = __builtin_alloca(static_cast<std::size_t>(sp - to));
  asm volatile("" : : "r"(gap) : "memory");
  return next();
}

[[gnu::noinline]] int nothing() {
  asm volatile("" ::: "memory");
  return 0;
}

[[gnu::noinline]] int allocated() {
  void* p = ::operator new(16);
  asm volatile("" : : "r"(p) : "memory");  // kept, not elided
  ::operator delete(p);
  return 0;
}

int flags_left() {
  std::uint32_t flags;
  asm volatile("pushfl\n\tpopl %0" : "=r"(flags));
  return static_cast<int>(flags >> 12 & 7);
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
  if (command == "SHORT") return run_short_of_memory(program_of(rest));
  if (command == "FLAGS") return flags_left();
  if (command == "LEAP") return call_below(dos_heap_end + 200, nothing);  // the guard: 512 bytes from dos_heap_end
  if (command == "CLASH") return call_below(dos_heap_start + 128, allocated);
  if (command == "RUN") return run_program(program_of(rest));
  return 2;
}

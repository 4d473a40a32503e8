// The system primitives on DOS: handles through int 21h (read 3Fh, write
// 40h, open 3Dh, close 3Eh, device information 4400h, input status 4406h,
// attributes 4300h), the command tail in the PSP, the program's path behind
// the environment block, and the BIOS tick count as the clock.
#include "system.h"

#include "dos_rules.h"
#include "interrupts.h"

namespace platform::system {
namespace {

using dos::console_input;
using dos::console_output;
using dos::dos_call;
using dos::is_device;
using dos::registers;

std::uint16_t device_information(handle h) { return dos::device_information(static_cast<std::uint16_t>(h)); }

// One call moves at most 64 KiB less a byte; a block is never that big here.
std::uint16_t clamp(std::size_t size) { return size < 0xFFFF ? static_cast<std::uint16_t>(size) : 0xFFFF; }

}  // namespace

handle standard_handle(standard_stream which) {
  switch (which) {
    case standard_stream::input: return 0;
    case standard_stream::output: return 1;
    case standard_stream::error: return 2;
  }
  return no_handle;
}

// From the console DOS returns a line once it is ended (Enter), CR LF and all.
transfer read(handle h, char* data, std::size_t size) {
  registers r = dos_call({.ax = 0x3F00, .bx = static_cast<std::uint16_t>(h), .cx = clamp(size),
                          .dx = dos::near_offset(data)});
  if (r.carry) return {0, error_code(r.ax)};
  return {r.ax, {}};
}

// A short count without an error is a full disk; DOS has no pipes to close.
transfer write(handle h, const char* data, std::size_t size) {
  registers r = dos_call({.ax = 0x4000, .bx = static_cast<std::uint16_t>(h), .cx = clamp(size),
                          .dx = dos::near_offset(data)});
  if (r.carry) return {0, error_code(r.ax)};
  if (r.ax == 0) return {0, error_code(dos::disk_full)};
  return {r.ax, {}};
}

// A file never makes a read wait; a device says whether it has a byte ready.
bool never_waits(handle h) { return (device_information(h) & is_device) == 0; }

bool input_waiting(handle h) {
  if (never_waits(h)) return true;
  registers r = dos_call({.ax = 0x4406, .bx = static_cast<std::uint16_t>(h)});
  return !r.carry && (r.ax & 0xFF) == 0xFF;
}

bool is_terminal(handle h) {
  std::uint16_t info = device_information(h);
  return (info & is_device) != 0 && (info & (console_input | console_output)) != 0;
}

// The screen shows control bytes as the BIOS's glyphs, as DOS programs have
// always shown them; only ANSI.SYS acts on escape sequences, and no DOS
// file name can hold one (FAT names have no control bytes), so a name on
// the screen is left as the user typed it.
bool interprets_escapes(handle) { return false; }

// Bytes 0x80 to 0x9F are letters of the PC's character set.
bool takes_c1_controls(handle) { return false; }

// COMMAND.COM redirects no standard error: the two meet only on the console.
bool same_destination(handle a, handle b) {
  const std::uint16_t console = is_device | console_output;
  return (device_information(a) & console) == console && (device_information(b) & console) == console;
}

// DOS tells nothing cheap of which file a handle is (its System File
// Table entry is internal and differs by version), and COMMAND.COM's >>
// is rarely pointed at a program's own input: not checked.
bool reads_own_output(handle, handle) { return false; }

handle open_for_reading(const char* path, error_code& error) {
  // Some DOS versions (and DOSBox) open a directory as if it were a file.
  registers attributes = dos_call({.ax = 0x4300, .dx = dos::near_offset(path)});
  if (!attributes.carry && (attributes.cx & 0x10) != 0) {
    error = error_code(dos::access_denied);
    return no_handle;
  }
  registers r = dos_call({.ax = 0x3D00, .dx = dos::near_offset(path)});  // read only, compatibility sharing
  if (r.carry) {
    error = error_code(r.ax);
    return no_handle;
  }
  error = {};
  return r.ax;
}

void close(handle h) { dos_call({.ax = 0x3E00, .bx = static_cast<std::uint16_t>(h)}); }

std::string error_text(error_code error) { return dos::error_text(error.number()); }

const error_code read_fault(dos::read_fault);
const error_code write_fault(dos::write_fault);

namespace {

// The segment of the environment block, in the PSP at 2Ch.
std::uint16_t environment_segment() { return dos::far_read16(dos::psp_segment(), 0x2C); }

// A block is at most 32 KiB.
constexpr std::size_t environment_limit = 0x8000;

std::string path_from_environment() {
  const std::uint16_t segment = environment_segment();
  if (segment == 0) return {};
  return dos::program_path_in_environment(
      [segment](std::size_t i) { return dos::far_read8(segment, static_cast<std::uint16_t>(i)); }, environment_limit);
}

}  // namespace

std::optional<std::string> environment_variable(const char* name) {
  const std::uint16_t segment = environment_segment();
  if (segment == 0) return std::nullopt;
  return dos::environment_value(
      [segment](std::size_t i) { return dos::far_read8(segment, static_cast<std::uint16_t>(i)); }, environment_limit,
      name);
}

// The C runtime's argv, made here from the PSP: word 0 the program's path.
std::span<const char* const> start(int, char**) {
  static dos::command_line line;
  const std::uint16_t psp = dos::psp_segment();
  char tail[dos::tail_limit];
  std::size_t length = dos::far_read8(psp, 0x80);
  if (length > dos::tail_limit) length = dos::tail_limit;
  for (std::size_t i = 0; i < length; ++i) tail[i] = static_cast<char>(dos::far_read8(psp, static_cast<std::uint16_t>(0x81 + i)));
  dos::split_command_line(path_from_environment(), {tail, length}, line);
  return {line.words.data(), line.count};
}

std::string program_path(const char* argv0) {
  std::string path = path_from_environment();
  if (path.empty() && argv0 != nullptr) path = argv0;
  return path;
}

// Service 4Ch, the exit code in AL.
void end_process(int code) {
  dos_call({.ax = static_cast<std::uint16_t>(0x4C00 | (code & 0xFF))});
  __builtin_unreachable();
}

// The BIOS tick count at 0040h:006Ch.
std::uint64_t milliseconds() {
  static dos::tick_clock clock;
  return clock.milliseconds(dos::far_read32(0x0040, 0x006C));
}

}  // namespace platform::system

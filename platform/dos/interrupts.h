// DOS primitives at their lowest: software interrupts (int 21h for DOS,
// int 10h for the video BIOS) and reads and writes of memory outside the
// program's segment, for the 16-bit build only. The compiler keeps DS, ES
// and SS on the program's one segment and never touches FS or GS, so GS is
// free for far accesses.
#pragma once

#include <cstdint>

namespace platform::dos {

// The registers a service takes and gives back (their 16-bit halves).
struct registers {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0;
  bool carry = false;  // DOS: set on failure, ax holding the error code
};

// int 21h with DS:DX pointing into the program's segment where a service
// needs it. BP is saved by hand: the compiler may be using it.
inline registers dos_call(registers r) {
  std::uint32_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx;
  bool carry;
  asm volatile("pushl %%ebp\n\tint $0x21\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx), "=@ccc"(carry)
               :
               : "esi", "edi", "memory", "cc");
  return {static_cast<std::uint16_t>(ax), static_cast<std::uint16_t>(bx), static_cast<std::uint16_t>(cx),
          static_cast<std::uint16_t>(dx), carry};
}

// int 10h, the video BIOS. Some BIOSes change BP and SI/DI even where the
// service says nothing of them.
inline registers video_call(registers r) {
  std::uint32_t ax = r.ax, bx = r.bx, cx = r.cx, dx = r.dx;
  asm volatile("pushl %%ebp\n\tint $0x10\n\tpopl %%ebp"
               : "+a"(ax), "+b"(bx), "+c"(cx), "+d"(dx)
               :
               : "esi", "edi", "memory", "cc");
  return {static_cast<std::uint16_t>(ax), static_cast<std::uint16_t>(bx), static_cast<std::uint16_t>(cx),
          static_cast<std::uint16_t>(dx), false};
}

// The device information word of a handle (IOCTL 4400h); 0, a file on
// drive A:, when DOS does not know the handle. Its bits: the handle is a
// device, and the console's input or output.
inline constexpr std::uint16_t is_device = 0x80;
inline constexpr std::uint16_t console_input = 0x01, console_output = 0x02;

inline std::uint16_t device_information(std::uint16_t handle) {
  registers r = dos_call({.ax = 0x4400, .bx = handle});
  return r.carry ? 0 : r.dx;
}

// The PSP's segment (the start-up code notes it; it is also the code's, CS,
// while the data have a segment of their own).
extern "C" std::uint16_t dos_psp_segment;
inline std::uint16_t psp_segment() { return dos_psp_segment; }

inline std::uint8_t far_read8(std::uint16_t segment, std::uint16_t offset) {
  std::uint8_t v;
  asm volatile("movw %w1, %%gs\n\tmovb %%gs:(%k2), %0" : "=q"(v) : "r"(segment), "r"(std::uint32_t{offset}) : "memory");
  return v;
}

inline std::uint16_t far_read16(std::uint16_t segment, std::uint16_t offset) {
  std::uint16_t v;
  asm volatile("movw %w1, %%gs\n\tmovw %%gs:(%k2), %0" : "=r"(v) : "r"(segment), "r"(std::uint32_t{offset}) : "memory");
  return v;
}

inline std::uint32_t far_read32(std::uint16_t segment, std::uint16_t offset) {
  std::uint32_t v;
  asm volatile("movw %w1, %%gs\n\tmovl %%gs:(%k2), %0" : "=r"(v) : "r"(segment), "r"(std::uint32_t{offset}) : "memory");
  return v;
}

// An address in the program's segment as the 16-bit offset DOS takes.
inline std::uint16_t near_offset(const void* p) {
  return static_cast<std::uint16_t>(reinterpret_cast<std::uintptr_t>(p));
}

}  // namespace platform::dos

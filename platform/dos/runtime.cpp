// The DOS primitives beneath C++: the start-up code of a .COM or .EXE
// program, and the little that the freestanding build needs and no library
// supplies here: memcpy and its kin, operator new and delete over the free
// part of the data segment, the 64-bit division helpers the compiler calls,
// and ends for the library's would-be throws. Everything here runs in real
// mode on a 386 or later.
#include <cstddef>
#include <cstdint>
#include <new>

#include "decimal.h"
#include "dos_rules.h"
#include "interrupts.h"

// From the linker scripts (com.ld, exe.ld).
extern "C" char __bss_start[], __bss_end[], dos_heap_start[], dos_heap_end[];
extern "C" void (*__init_array_start[])(), (*__init_array_end[])();

// The PSP's segment, for the command line and the environment; set by the
// start-up code once .bss, where it lies, has been zeroed.
extern "C" {
std::uint16_t dos_psp_segment;
}

// DOS starts the program at CS:100h with CS = DS = ES = the PSP's segment
// (in a .COM SS too; an .EXE's header gives SS its own data segment; see
// com.ld and exe.ld). Before any 32-bit instruction the start-up makes sure
// of a 386 (on an 8086 the top four bits of FLAGS cannot be cleared, on a
// 286 in real mode they cannot be set), then that memory reaches to the end
// of the data segment (the PSP's word at 02h is the segment behind the
// program's memory), while DS is still the PSP's and the messages can be
// shown from the code. Then DS and ES become the data segment (SS), the
// stack goes to its top with the upper half of ESP clear, since the
// compiled code addresses through ESP; .bss is zeroed, the PSP's segment
// noted, the static constructors run, and main's return value, once
// dos_finish has checked the stack, becomes the exit code (4Ch). The
// compiled functions return with a 32-bit ret, hence calll.
asm(R"(
  .section .dos_entry, "ax", @progbits
  .code16
  .globl dos_entry
dos_entry:
  cld
  pushf
  popw %ax
  movw %ax, %cx
  andw $0x0FFF, %ax
  pushw %ax
  popf
  pushf
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax
  je 1f
  orw $0xF000, %cx
  pushw %cx
  popf
  pushf
  popw %ax
  testw $0xF000, %ax
  jz 1f
  movw %ss, %cx
  addw $0x1000, %cx
  jc 2f
  cmpw %cx, 0x02
  jb 2f
  movw %ds, %bx
  movw %ss, %ax
  movw %ax, %ds
  movw %ax, %es
  movl $0xFFFC, %esp
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movw %bx, dos_psp_segment
  calll dos_construct
  xorl %eax, %eax
  xorl %edx, %edx
  calll main
  calll dos_finish
  movb $0x4C, %ah
  int $0x21
1:
  movw $dos_needs_386, %dx
  jmp 3f
2:
  movw $dos_needs_memory, %dx
3:
  movb $0x09, %ah
  int $0x21
  movw $0x4CFF, %ax
  int $0x21
dos_needs_386:
  .ascii "This program needs a 386 or later.\r\n$"
dos_needs_memory:
  .ascii "Not enough memory for this program.\r\n$"
  .code16gcc
  .text
)");

namespace {

using platform::dos::dos_call;

// Ends the program with a line on standard error; the exit code says that
// the runtime, not the program, gave up.
[[noreturn]] void fail(const char* what) {
  std::size_t size = 0;
  while (what[size] != '\0') ++size;
  dos_call({.ax = 0x4000, .bx = 2, .cx = static_cast<std::uint16_t>(size), .dx = platform::dos::near_offset(what)});
  dos_call({.ax = 0x4000, .bx = 2, .cx = 2, .dx = platform::dos::near_offset("\r\n")});
  dos_call({.ax = 0x4CFF});
  __builtin_unreachable();
}

// The heap: the data segment from the end of .bss up to the stack's room.
platform::dos::block_heap& heap() {
  static platform::dos::block_heap blocks(dos_heap_start, dos_heap_end);
  return blocks;
}

void* allocate(std::size_t size) {
  void* p = heap().allocate(size);
  if (p == nullptr) fail("Not enough memory");
  return p;
}

}  // namespace

// --- start-up and exit -----------------------------------------------------
//
// The stack's room (from dos_heap_end up) is filled with a pattern at the
// start; a program whose stack outgrew its size has overwritten the lowest
// bytes of it by the end, and is stopped there rather than ending as if all
// were well. Built with DOSTEXT_DOS_MEMORY_REPORT, the program also says at
// its end how much of its heap and stack it used.

namespace {

constexpr unsigned char stack_pattern = 0xA5;
constexpr std::size_t stack_guard = 16;

}  // namespace

extern "C" void dos_construct() {
  char* stack;
  asm volatile("movl %%esp, %0" : "=r"(stack));
  for (char* p = dos_heap_end; p < stack - 64; ++p) *p = static_cast<char>(stack_pattern);
  for (auto* constructor = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
}

extern "C" int dos_finish(int exit_code) {
  for (std::size_t i = 0; i < stack_guard; ++i)
    if (static_cast<unsigned char>(dos_heap_end[i]) != stack_pattern) fail("Stack overflow");
#if defined(DOSTEXT_DOS_MEMORY_REPORT)
  const char* stack_low = dos_heap_end;
  while (static_cast<unsigned char>(*stack_low) == stack_pattern) ++stack_low;
  char line[96];
  char* out = line;
  auto put = [&](const char* text) {
    while (*text) *out++ = *text++;
  };
  auto number = [&](std::uint64_t v) { out += decimal::write_digits(v, out); };
  put("memory: heap ");
  number(heap().peak());
  put(" of ");
  number(static_cast<std::uint64_t>(dos_heap_end - dos_heap_start));
  put(", stack ");
  const std::uintptr_t stack_top = 0xFFFC;
  number(stack_top - reinterpret_cast<std::uintptr_t>(stack_low));
  put(" of ");
  number(stack_top - reinterpret_cast<std::uintptr_t>(dos_heap_end));
  put(" bytes");
  *out = '\0';
  dos_call({.ax = 0x4000, .bx = 2, .cx = static_cast<std::uint16_t>(out - line), .dx = platform::dos::near_offset(line)});
  dos_call({.ax = 0x4000, .bx = 2, .cx = 2, .dx = platform::dos::near_offset("\r\n")});
#endif
  return exit_code;
}

// Static objects are never destroyed: DOS takes the whole segment back at
// the exit, and no destructor here has anything to hand back to it.
extern "C" int __cxa_atexit(void (*)(void*), void*, void*) { return 0; }
extern "C" {
void* __dso_handle = nullptr;
}

// --- memory functions ------------------------------------------------------
//
// The string instructions move bytes as fast as a 386 can; the compiler
// turns struct copies and loops into calls of these.

extern "C" void* memcpy(void* to, const void* from, std::size_t n) {
  void* result = to;
  asm volatile("rep movsb" : "+D"(to), "+S"(from), "+c"(n) : : "memory");
  return result;
}

extern "C" void* memmove(void* to, const void* from, std::size_t n) {
  if (to <= from || static_cast<const char*>(from) + n <= static_cast<char*>(to)) return memcpy(to, from, n);
  void* result = to;
  // Overlapping with the source below: backwards, from the last byte.
  char* last_to = static_cast<char*>(to) + n - 1;
  const char* last_from = static_cast<const char*>(from) + n - 1;
  asm volatile("std\n\trep movsb\n\tcld" : "+D"(last_to), "+S"(last_from), "+c"(n) : : "memory");
  return result;
}

extern "C" void* memset(void* to, int c, std::size_t n) {
  void* result = to;
  asm volatile("rep stosb" : "+D"(to), "+c"(n) : "a"(c) : "memory");
  return result;
}

extern "C" int memcmp(const void* a, const void* b, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(a);
  const auto* q = static_cast<const unsigned char*>(b);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] != q[i]) return p[i] < q[i] ? -1 : 1;
  return 0;
}

extern "C" void* memchr(const void* s, int c, std::size_t n) {
  const auto* p = static_cast<const unsigned char*>(s);
  for (std::size_t i = 0; i < n; ++i)
    if (p[i] == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(p + i);
  return nullptr;
}

extern "C" std::size_t strlen(const char* s) {
  std::size_t n = 0;
  while (s[n] != '\0') ++n;
  return n;
}

// --- operator new and delete -----------------------------------------------

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* p) noexcept { heap().release(p); }
void operator delete[](void* p) noexcept { heap().release(p); }
void operator delete(void* p, std::size_t) noexcept { heap().release(p); }
void operator delete[](void* p, std::size_t) noexcept { heap().release(p); }

// --- 64-bit division -------------------------------------------------------
//
// The compiler calls these for a 64-bit / or %; libgcc's own are 32-bit
// protected-mode code. Division by 0 ends the program, as the CPU's would.

namespace {

decimal::quotient_and_remainder divided(std::uint64_t n, std::uint64_t d) {
  if (d == 0) fail("Divide overflow");
  return decimal::divide(n, d);
}

}  // namespace

extern "C" std::uint64_t __udivdi3(std::uint64_t n, std::uint64_t d) { return divided(n, d).quotient; }
extern "C" std::uint64_t __umoddi3(std::uint64_t n, std::uint64_t d) { return divided(n, d).remainder; }
extern "C" std::uint64_t __udivmoddi4(std::uint64_t n, std::uint64_t d, std::uint64_t* remainder) {
  decimal::quotient_and_remainder r = divided(n, d);
  if (remainder != nullptr) *remainder = r.remainder;
  return r.quotient;
}

// --- the library's throws --------------------------------------------------
//
// Without exceptions the library calls these where it would throw; none of
// them can happen in these programs short of a fault, which ends them.

namespace std {
[[noreturn]] void __throw_bad_alloc() { fail("Not enough memory"); }
[[noreturn]] void __throw_bad_array_new_length() { fail("Not enough memory"); }
[[noreturn]] void __throw_length_error(const char* what) { fail(what); }
[[noreturn]] void __throw_logic_error(const char* what) { fail(what); }
[[noreturn]] void __throw_out_of_range(const char* what) { fail(what); }
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...) { fail(what); }
[[noreturn]] void __throw_invalid_argument(const char* what) { fail(what); }
}  // namespace std

extern "C" [[noreturn]] void abort() { fail("Abnormal program termination"); }

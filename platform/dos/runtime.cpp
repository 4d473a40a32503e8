// The DOS primitives beneath C++: the start-up code of an .EXE program, and
// the little that the freestanding build needs and no library supplies
// here: memcpy and its kin, operator new and delete over the heap the
// program reserved, the 64-bit division helpers the compiler calls, and
// ends for the library's would-be throws. Everything here runs in real
// mode on a 386 or later.
#include <cstddef>
#include <cstdint>
#include <new>

#include "decimal.h"
#include "dos_rules.h"
#include "interrupts.h"

// From the linker script (exe.ld).
extern "C" char __bss_start[], __bss_end[], dos_heap_start[], dos_heap_end[], dos_stack_bottom[], dos_stack_top[];
extern "C" void (*__init_array_start[])(), (*__init_array_end[])();

// The PSP's segment, for the command line and the environment; set by the
// start-up code once .bss, where it lies, has been zeroed.
extern "C" {
std::uint16_t dos_psp_segment;
}

// The one line with which a program that lacks memory ends (exit code 255),
// from the start-up code or from operator new.
#define DOS_NO_MEMORY "Not enough memory for this program."

// DOS starts the program at CS:IP and SS:SP from its .EXE header (exe.ld):
// CS is the PSP's segment, DS = ES = the PSP's, SS the data segment, SP
// the start-up's own small stack above .bss. Until DS has been moved to the
// data segment the messages are read from the code (CS = DS then), and
// until the memory has been checked nothing is pushed beyond that stack.
// The compiled functions return with a 32-bit ret, hence calll.
asm(R"(
  .section .dos_entry, "ax", @progbits
  .code16
  .globl dos_entry
dos_entry:
  cld
  # --- A 386 or later? FLAGS bits 12 to 15 tell (IOPL, NT and bit 15):
  # an 8086 keeps all four set, a 286 in real mode keeps them all clear,
  # a 386 lets them be cleared and some of them be set.
  pushf                         # FLAGS as DOS gave them, put back below
  pushf
  popw %ax
  movw %ax, %cx                 # CX: FLAGS
  andw $0x0FFF, %ax             # try to clear bits 12-15
  pushw %ax
  popf
  pushf
  popw %ax
  andw $0xF000, %ax
  cmpw $0xF000, %ax             # all still set: an 8086 or 80186
  je 1f
  orw $0xF000, %cx              # try to set bits 12-15
  pushw %cx
  popf
  pushf
  popw %ax
  testw $0xF000, %ax            # none set: a 286
  jz 1f
  popf                          # FLAGS as they were: IOPL and NT back
  # --- All the memory the header asked for? The word at PSP:0002h is the
  # segment just past the memory DOS gave the program; the program needs
  # it up to dos_stack_top in the data segment, SS.
  movw %ss, %cx
  addw $dos_stack_paragraphs, %cx   # CX: the first segment past the stack
  jc 2f                         # beyond 1 MiB
  cmpw %cx, 0x02                # DS is still the PSP's: its word at 02h
  jb 2f                         # ends below CX: too little memory
  # --- Into the data segment, on the program's own stack.
  movw %ds, %bx                 # BX: the PSP's segment, noted below
  movw %ss, %ax
  movw %ax, %ds
  movw %ax, %es
  movl $dos_stack_top, %esp     # the upper half of ESP clear: the compiled
                                # code addresses through ESP
  # --- .bss zeroed (DI from __bss_start, CX bytes of AL).
  movw $__bss_start, %di
  movw $__bss_end, %cx
  subw %di, %cx
  xorb %al, %al
  rep stosb
  movw %bx, dos_psp_segment
  # --- The stack guard filled, the static constructors, then main(0, 0)
  # (EAX and EDX: its arguments in registers); dos_finish checks the guard
  # and gives back main's value, the exit code in AL for service 4Ch.
  calll dos_construct
  xorl %eax, %eax
  xorl %edx, %edx
  calll main
  calll dos_finish
  movb $0x4C, %ah
  int $0x21
  # --- Failures before C++: a line on standard error (service 40h, handle
  # 2, CX bytes from DS:DX, DS = CS here), exit code 255 for the processor,
  # the program's failure code (exe.ld) for the memory, as a heap that runs
  # out gives it through the program's new-handler.
1:
  popf                          # FLAGS as DOS gave them
  movw $dos_needs_386, %dx
  movw $dos_needs_386_end - dos_needs_386, %cx
  jmp 3f
2:
  movw $dos_needs_memory, %dx
  movw $dos_needs_memory_end - dos_needs_memory, %cx
  movw $0x4C00 + dos_failure_code, %si   # the program's failure code
  jmp 4f
3:
  movw $0x4CFF, %si
4:
  movb $0x40, %ah
  movw $2, %bx
  int $0x21
  movw %si, %ax
  int $0x21
dos_needs_386:
  .ascii "This program needs a 386 or later.\r\n"
dos_needs_386_end:
dos_needs_memory:
  .ascii ")" DOS_NO_MEMORY R"(\r\n"
dos_needs_memory_end:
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

// The heap: the data segment from the end of .bss up to the stack guard.
platform::dos::block_heap& heap() {
  static platform::dos::block_heap blocks(dos_heap_start, dos_heap_end);
  return blocks;
}

const char* stack_pointer() {
  const char* sp;
  asm volatile("movl %%esp, %0" : "=r"(sp));
  return sp;
}

// The heap's top must also stay that far below the stack, should the stack
// have grown past its room, down through the guard.
constexpr std::size_t stack_margin = 256;

// The handler the program installed (std::set_new_handler) ends it in its
// own way; without one, the runtime's line and exit code 255.
std::new_handler installed_new_handler = nullptr;

void* allocate(std::size_t size) {
  void* p = heap().allocate(size);
  if (p == nullptr || heap().top() + stack_margin > stack_pointer()) {
    if (installed_new_handler != nullptr) installed_new_handler();
    fail(DOS_NO_MEMORY);
  }
  return p;
}

}  // namespace

// --- start-up and exit -----------------------------------------------------
//
// The stack guard, between the heap and the stack, and the stack's room are
// filled with a pattern at the start; a program whose stack outgrew its
// room has overwritten some of the guard by the end (a frame that holds an
// array it never wrote may leap over a few bytes of it, not over all), and
// is stopped there rather than ending as if all were well. Built with
// DOSTEXT_DOS_MEMORY_REPORT, the program also says at its end how much of
// its heap and stack it used.

namespace {

constexpr unsigned char stack_pattern = 0xA5;

}  // namespace

extern "C" void dos_construct() {
  const char* in_use = stack_pointer() - 64;  // this function's own frame, and its caller's
  for (char* p = dos_heap_end; p < in_use; ++p) *p = static_cast<char>(stack_pattern);
  for (auto* constructor = __init_array_start; constructor != __init_array_end; ++constructor) (*constructor)();
}

extern "C" int dos_finish(int exit_code) {
  for (const char* p = dos_heap_end; p < dos_stack_bottom; ++p)
    if (static_cast<unsigned char>(*p) != stack_pattern) fail("Stack overflow");
#if defined(DOSTEXT_DOS_MEMORY_REPORT)
  const char* stack_low = dos_stack_bottom;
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
  number(static_cast<std::uint64_t>(dos_stack_top - stack_low));
  put(" of ");
  number(static_cast<std::uint64_t>(dos_stack_top - dos_stack_bottom));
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

namespace std {
new_handler set_new_handler(new_handler handler) noexcept {
  const new_handler before = installed_new_handler;
  installed_new_handler = handler;
  return before;
}
new_handler get_new_handler() noexcept { return installed_new_handler; }
}  // namespace std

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
[[noreturn]] void __throw_bad_alloc() { fail(DOS_NO_MEMORY); }
[[noreturn]] void __throw_bad_array_new_length() { fail(DOS_NO_MEMORY); }
[[noreturn]] void __throw_length_error(const char* what) { fail(what); }
[[noreturn]] void __throw_logic_error(const char* what) { fail(what); }
[[noreturn]] void __throw_out_of_range(const char* what) { fail(what); }
[[noreturn]] void __throw_out_of_range_fmt(const char* what, ...) { fail(what); }
[[noreturn]] void __throw_invalid_argument(const char* what) { fail(what); }
}  // namespace std

extern "C" [[noreturn]] void abort() { fail("Abnormal program termination"); }
